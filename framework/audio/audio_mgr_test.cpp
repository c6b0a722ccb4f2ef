/*
 * Drives the manager through a real engine, bundles and settings file, then reads the outcome from
 * the channels, the captured log and the stored factors. Most tests call Init first and compare
 * which channels play as a string of ones and zeros, lowest channel first. Few frames are stepped,
 * so a started clip stays busy until something stops, pauses or replaces it.
 */
#include "framework/audio/audio_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/audio/audio_test_util.h"

namespace audiotest {
namespace {

using Errors = std::vector<std::string>;

TEST_F(AudioFixture, FirstStartStoresBothFactorsAsFloatsAndSoundFactorReachesOnlySounds) {
  m_mgr->Init();
  EXPECT_EQ(m_mgr->m_soundVolumeFactor, 1.0f);
  EXPECT_EQ(m_mgr->m_musicVolumeFactor, 1.0f);
  for (auto key : {AudioMgr::SOUND_VOLUME_FACTOR, AudioMgr::MUSIC_VOLUME_FACTOR}) {
    EXPECT_TRUE(m_settings->HasKey(key)) << key;
    EXPECT_EQ(m_settings->GetFloat(key, -1), 1.0f) << key;
    EXPECT_EQ(m_settings->GetInt(key, -7), -7) << key << " is stored as a float";
  }

  m_mgr->UpdateSoundVolume(0.5f);
  EXPECT_EQ(m_settings->GetFloat(AudioMgr::SOUND_VOLUME_FACTOR), 0.5f);
  EXPECT_EQ(m_settings->GetFloat(AudioMgr::MUSIC_VOLUME_FACTOR), 1.0f);
  // Channel 3 must end at 0.8 * 0.5 = 0.4, which shows that base volume and factor are kept apart
  // and multiplied.
  Sound(3).SetBaseVolume(0.8f);  // a base change keeps the factor
  for (int i = 0; i < AudioChannels::SOUND_CHANNEL_CNT; ++i)
    EXPECT_EQ(Sound(i).m_source->volume(), Sound(i).baseVolume() * 0.5f) << "sound " << i;
  for (int i = 0; i < AudioChannels::MUSIC_CHANNEL_CNT; ++i) EXPECT_EQ(Music(i).m_source->volume(), 1.0f) << "music " << i;
  EXPECT_TRUE(m_log.Errors().empty());
}

TEST_F(AudioFixture, SecondInitReloadsFactorsAndKeepsALivePoolButRebuildsADeadOne) {
  m_mgr->Init();
  // Raw addresses are kept to prove that the second Init reuses the same objects and does not
  // build equal ones.
  engine::SceneObject* root = m_mgr->m_channalMgr.m_rootObj.Get();
  AudioChannelItem* first = &Sound(0);
  // Written past the manager, so only a fresh read in Init can bring 0.25 to the channels.
  m_settings->SetFloat(AudioMgr::MUSIC_VOLUME_FACTOR, 0.25f);
  m_mgr->Init();
  EXPECT_EQ(m_mgr->m_channalMgr.m_rootObj.Get(), root);
  EXPECT_EQ(&Sound(0), first);
  EXPECT_EQ(m_mgr->m_channalMgr.m_soundList.size(), 8u);
  EXPECT_EQ(Music(2).m_source->volume(), 0.25f);

  // The pool lives across scene loads; one destroyed channel makes the next Init rebuild it.
  engine::RegisterScene("Next", [] {});
  engine::LoadScene("Next");
  ASSERT_NE(engine::SceneObject::Find("AudioChannelRoot/MusicChannel_3"), nullptr);
  // Kills one sound channel of the eight while the root and the other channels still exist.
  engine::DestroyImmediate(Sound(5).GetSceneObject());
  m_mgr->Init();
  Step();
  ASSERT_EQ(m_mgr->m_channalMgr.m_soundList.size(), 8u);
  ASSERT_EQ(m_mgr->m_channalMgr.m_musicList.size(), 4u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Sound(i).GetSceneObject()->Path(), "AudioChannelRoot/SoundChannel_" + std::to_string(i));
  EXPECT_EQ(Music(0).GetSceneObject()->Path(), "AudioChannelRoot/MusicChannel_0");
  // 8 sound and 4 music channels; any child left over from the old pool would raise the count.
  EXPECT_EQ(m_mgr->m_channalMgr.m_rootObj.Get()->GetTransform()->ChildCount(), 12);
}

TEST_F(AudioFixture, NinthSoundIsDroppedWithoutALogAndAPausedChannelIsReused) {
  m_mgr->Init();
  // Every play takes a channel of its own, even for the same clip, so eight calls fill the pool
  // and the ninth finds nothing idle.
  for (int i = 0; i < 9; ++i) m_mgr->PlaySound("long.wav");
  EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_soundList), "11111111");
  EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_musicList), "0000");
  EXPECT_TRUE(m_log.Errors().empty());
  EXPECT_TRUE(m_log.Lines(engine::LogType::Warning).empty());

  m_mgr->StopAll();
  m_mgr->PlaySound("long.wav");
  m_mgr->PlaySound("other.wav");
  // long.wav sits on channel 0 and other.wav on channel 1, so the pause leaves "01000000".
  m_mgr->PauseSound("long.wav");
  EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_soundList), "01000000");
  m_mgr->PlaySound("click.wav");  // channel 0, though paused, is the lowest idle one
  EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_soundList), "11000000");
  EXPECT_EQ(Sound(0).curClip(), m_mgr->m_cache.GetExistAudioClip("click.wav"));
  // The new clip starts at its beginning and does not inherit the paused position.
  EXPECT_EQ(Sound(0).m_source->timeSamples(), 0);
}

TEST_F(AudioFixture, PinnedAndAnyMusicChannelsWithAndWithoutPauseOther) {
  // Each case starts with four busy channels. A pinned clip takes channel 2 even though it is
  // busy, and pauseOther silences the other three. With channel -1, pauseOther frees all four and
  // the lowest is taken; without it none is idle and the call is dropped. Channel 7 lies outside 0
  // to 3: it logs an error and must not pause anything.
  const struct {
    const char* name;
    bool pauseOther;
    const char* playing;  // after the call, from all four busy
    int target;           // the channel that got the clip, -1 for none
    const char* error;
  } cases[] = {
      {"pin2.wav", true, "0010", 2, nullptr},
      {"pin2.wav", false, "1111", 2, nullptr},
      {"any.wav", true, "1000", 0, nullptr},
      {"any.wav", false, "1111", -1, nullptr},
      {"bad.wav", true, "1111", -1, "GetIdleMusicChannel Error, channel: 7"},
  };
  m_mgr->Init();
  auto busy = m_mgr->m_cache.GetAudioClip("other.wav");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.pauseOther ? " pauseOther" : ""));
    m_log.Clear();
    // Played on the items directly, which also removes the clip of the previous case from its
    // channel.
    for (int i = 0; i < 4; ++i) Music(i).Play(busy, true, false);
    m_mgr->PlayMusic(c.name, true, false, c.pauseOther);
    EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_musicList), c.playing);
    auto clip = m_mgr->m_cache.GetExistAudioClip(c.name);
    // With target -1 the right side is false for all four channels, so none may hold the clip.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Music(i).curClip() == clip, i == c.target) << "channel " << i;
    // Compares the whole list, so an unexpected extra error fails the case too.
    EXPECT_EQ(m_log.Errors(), c.error ? Errors{c.error} : Errors{});
  }
  // With channel 0 and 1 busy, any idle channel means channel 2.
  m_mgr->StopAll();
  Music(0).Play(busy, true, false);
  Music(1).Play(busy, true, false);
  m_mgr->PlayMusic("any.wav", false, false, false);
  EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_musicList), "1110");
  EXPECT_EQ(Music(2).curClip(), m_mgr->m_cache.GetExistAudioClip("any.wav"));
}

TEST_F(AudioFixture, StopAndPauseTouchOnlySoundChannelsAndOnlyLoadedClips) {
  m_mgr->Init();
  m_mgr->PlayMusic("bg.wav", true, false, false);
  // The same clip now plays on a music and a sound channel, so StopSound has to choose by channel
  // kind, not by clip alone.
  m_mgr->PlaySound("bg.wav");
  m_mgr->StopSound("bg.wav");
  EXPECT_TRUE(Music(0).IsPlaying());
  EXPECT_FALSE(Sound(0).IsPlaying());
  m_mgr->StopSound("long.wav");   // in the table, never played
  m_mgr->PauseSound("never.wav");  // not even in the table
  // Proves that StopSound did not load the clip just to stop it.
  EXPECT_EQ(m_mgr->m_cache.GetExistAudioClip("long.wav"), nullptr);
  EXPECT_TRUE(m_log.Errors().empty());
  // Unlike StopSound, StopAll reaches the music channels.
  m_mgr->StopAll();
  EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_musicList), "0000");
}

TEST_F(AudioFixture, UnknownNameLogsAtEveryCallAndNothingPlays) {
  const std::string text = "null == audioCfg, name: nope.wav";
  // Lambdas without captures convert to plain function pointers, so the same calls can run both
  // before and after Init.
  const struct {
    const char* call;
    void (*run)(AudioMgr&);
  } calls[] = {
      {"PlaySound", [](AudioMgr& m) { m.PlaySound("nope.wav"); }},
      {"PlaySoundEx", [](AudioMgr& m) { m.PlaySoundEx("nope.wav", true, true); }},
      {"PlayMusic", [](AudioMgr& m) { m.PlayMusic("nope.wav", true, true, true); }},
      {"GetCfgItem", [](AudioMgr& m) { EXPECT_EQ(m.GetCfgItem("nope.wav"), nullptr); }},
  };
  // Before Init the table is not loaded: silence, no log, and no channel to reach.
  for (const auto& c : calls) c.run(*m_mgr);
  // This name is in the table, yet it must stay silent as well while the table is not loaded.
  m_mgr->PlayMusic("bg.wav", false, false, true);
  EXPECT_EQ(m_mgr->m_channalMgr.GetIdleMusicChannel(2), nullptr);
  EXPECT_TRUE(m_log.Errors().empty());

  m_mgr->Init();
  for (const auto& c : calls) {
    m_log.Clear();
    c.run(*m_mgr);
    c.run(*m_mgr);
    // Two calls must give exactly two errors: an unknown name is reported each time, and only once
    // per call.
    EXPECT_EQ(m_log.Errors(), (Errors{text, text})) << c.call;
  }
  EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_soundList) + Playing(m_mgr->m_channalMgr.m_musicList), "000000000000");
  EXPECT_EQ(m_mgr->GetCfgItem("bg.wav")->channel, 0);
  EXPECT_EQ(m_mgr->GetCfgItem("click.wav")->channel, 0);  // absent attribute
  EXPECT_EQ(m_mgr->GetCfgItem("any.wav")->channel, -1);
  EXPECT_EQ(m_mgr->GetCfgItem("long.wav")->volume, 0.5f);
}

TEST_F(AudioFixture, FailedLoadIsRememberedOnlyOnceTheCatalogueIsLoaded) {
  m_mgr->Init();
  ResourceManager& resources = ResourceManager::instance();
  // Empties the catalogue to imitate a sound played before it is loaded.
  resources.m_resourceConfigFile.reset();
  resources.m_urlDic.clear();
  m_mgr->PlaySound("click.wav");
  EXPECT_EQ(m_log.Count("getResourceItem error, not contain id: 2"), 1);
  EXPECT_FALSE(Sound(0).IsPlaying());
  resources.Init();
  m_mgr->PlaySound("click.wav");
  // The same name plays now, so the earlier failure was not remembered.
  EXPECT_TRUE(Sound(0).IsPlaying());

  m_log.Clear();
  // Two ways to fail with the catalogue loaded: broken.wav is found but its bytes are no WAV, and
  // ghost.wav has id 99, which the catalogue lacks.
  m_mgr->PlaySound("broken.wav");
  m_mgr->PlaySound("ghost.wav");
  EXPECT_EQ(m_log.Count("Instantiate Error, uri:Sound/broken.wav"), 1);
  EXPECT_EQ(m_log.Count("getResourceItem error, not contain id: 99"), 1);
  const size_t logged = m_log.Errors().size();
  m_mgr->PlaySound("broken.wav");
  m_mgr->PlaySound("ghost.wav");
  EXPECT_EQ(m_log.Errors().size(), logged);  // remembered: silent, without further logs
  // Only click.wav, started above on channel 0, still plays.
  EXPECT_EQ(Playing(m_mgr->m_channalMgr.m_soundList), "10000000");
}

}  // namespace
}  // namespace audiotest
