// Every audio operation called from the sample script, on the real runtime and the sample
// config and sound bundles.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/data_paths.h"
#include "engine/runtime/frame_services.h"
#include "engine/settings/settings_store.h"
#include "framework/audio/audio_mgr.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resource_types.h"
#include "tests/script_host_fixture.h"

namespace {

namespace fs = std::filesystem;

// Drives the audio manager from script calls and then checks the native channels behind it. Setup
// copies two sample bundles into a folder of its own, points the data paths there, starts the
// services and loads the script last, since PlayAll needs all of them. Later checks build on the
// channel state that earlier calls left, so the script calls must keep their order.
TEST_F(ScriptHostTest, EveryAudioOperationIsReachableFromTheScript) {
  const fs::path root = fs::temp_directory_path() / ("script_audio_" + std::to_string(::getpid()));
  // A leftover folder from an earlier process with the same id would make copy_file fail, because
  // it does not overwrite.
  fs::remove_all(root);
  fs::create_directories(root / "packaged" / "res");
  fs::copy_file(SAMPLE_CONFIG_BUNDLE, root / "packaged" / "res" / "normalcfg.bundle");
  fs::copy_file(SAMPLE_SOUND_BUNDLE, root / "packaged" / "res" / "sound.bundle");
  engine::DataPaths::SetCurrent({root / "data", root / "packaged", root / "builtin"});
  engine::InstallFrameServices();
  RegisterResourceTypes();
  BundleMgr::instance().PreloadAssetBundles();
  ResourceManager::instance().Init();
  LoadSample();

  auto played = CallScript("HotFix_Project.AudioProbe", "PlayAll");
  ASSERT_TRUE(played.Ok()) << played.Error()->Text();
  EXPECT_EQ(std::get<std::string>(played.GetValue()), "2003 reward.ogg -1 0.65 none 0.5 0.25");
  // The missing clip is reported once in the log and does not make PlayAll fail.
  EXPECT_EQ(Count("null == audioCfg, name: none.wav"), 1);

  AudioMgr& audio = AudioMgr::instance();
  AudioChannels& channels = audio.m_channalMgr;
  EXPECT_FALSE(channels.m_soundList[0]->IsPlaying());  // paused
  EXPECT_TRUE(channels.m_soundList[0]->m_source->isPaused());
  EXPECT_TRUE(channels.m_soundList[1]->IsPlaying());
  EXPECT_EQ(channels.m_soundList[1]->curClip()->channels(), 2);  // the Ogg clip, decoded
  EXPECT_EQ(channels.m_soundList[1]->m_source->volume(), 0.5f);
  EXPECT_TRUE(channels.m_musicList[0]->IsPlaying());
  EXPECT_EQ(channels.m_musicList[0]->baseVolume(), 0.0f);  // its fade-in has begun
  Frame();
  // One frame raises the base volume from 0 to 0.02, and the source gets that times the music
  // factor 0.25.
  EXPECT_EQ(channels.m_musicList[0]->m_source->volume(), 0.02f * 0.25f);
  EXPECT_EQ(engine::SettingsStore::Shared().GetFloat(AudioMgr::SOUND_VOLUME_FACTOR), 0.5f);

  // Stopping by clip name must leave the music playing; StopAll then ends it.
  ASSERT_TRUE(CallScript("HotFix_Project.AudioProbe", "StopSound", {std::string("reward.ogg")}).Ok());
  EXPECT_FALSE(channels.m_soundList[1]->IsPlaying());
  EXPECT_TRUE(channels.m_musicList[0]->IsPlaying());
  ASSERT_TRUE(CallScript("HotFix_Project.AudioProbe", "StopAll").Ok());
  EXPECT_FALSE(channels.m_musicList[0]->IsPlaying());

  auto parts = CallScript("HotFix_Project.AudioProbe", "Parts");
  ASSERT_TRUE(parts.Ok()) << parts.Error()->Text();
  EXPECT_EQ(std::get<std::string>(parts.GetValue()),
            "loaded True 1x44100 8+4 AudioChannelRoot True bg.wav Music 0.5 True True none False");
  EXPECT_TRUE(channels.m_musicList[3]->IsFading());  // the fade-out, restarted from 1.0
  // The source volume is the fade's base volume 1.0 times the factor 0.5.
  EXPECT_EQ(channels.m_musicList[3]->m_source->volume(), 1.0f * 0.5f);
  EXPECT_EQ(channels.m_musicList[3]->audioType(), AudioChannelItem::AudioType::Music);
  fs::remove_all(root);
}

}  // namespace
