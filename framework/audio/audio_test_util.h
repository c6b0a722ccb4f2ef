/*
 * Builds the data and the fixture that the audio tests run on. The suite set-up writes one sound
 * bundle and one config bundle; each test then resets the engine, swaps in the config bundle,
 * loads the catalogue and creates its own settings and manager. Tests call Init themselves, then
 * reach channels through Sound and Music and advance time with Step.
 */
#pragma once
// A real config bundle, sound bundle and settings file for the audio tests. Bundles and
// assets stay cached for the process, so every test of the program shares one set of folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/runtime/frame_services.h"
#include "engine/settings/settings_store.h"
#include "framework/audio/audio_mgr.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resources_test_util.h"

namespace audiotest {

namespace fs = std::filesystem;

// At 44100 Hz one such frame is 735 samples per channel.
constexpr double FRAME = 1.0 / 60;

// Binary mode keeps the bytes exact, which the hashes depend on. A missing file fails the test but
// still returns an empty string.
inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << file;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Five seconds of a mono ramp at the mix rate: long enough to play through any test.
inline std::string LongWav() {
  std::vector<int16_t> samples(5 * 44100);
  // Runs from -16000 to 1999 * 16 - 16000 = 15984, inside the 16-bit range, and repeats every 2000
  // samples. The cast to int comes before the subtraction because size_t cannot go negative.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(static_cast<int>(i % 2000) * 16 - 16000);
  return restest::MakeWav(samples, 44100);
}

// The id joins a row to the catalogue below. Several rows exist for their edge case: channel -1
// for any, channel 7 beyond the pool, no channel at all, and id 99 without a catalogue entry.
inline const char* const AUDIO_TABLE = R"(<audioConfig>
  <item id="1" name="long.wav" volume="0.5"/>
  <item id="2" name="click.wav" volume="1"/>
  <item id="3" name="bg.wav" volume="0.8" channel="0"/>
  <item id="4" name="pin2.wav" channel="2"/>
  <item id="5" name="any.wav" channel="-1"/>
  <item id="6" name="bad.wav" channel="7"/>
  <item id="7" name="broken.wav"/>
  <item id="99" name="ghost.wav"/>
  <item id="8" name="other.wav"/>
</audioConfig>)";

// Paths may have subfolders, while the audio table uses the bare file name. Id 99 is left out on
// purpose.
inline const char* const CATALOGUE = R"(<resources>
  <item id="1" editorPath="Sound/long.wav"/>
  <item id="2" editorPath="Sound/UI/click.wav"/>
  <item id="3" editorPath="Sound/Music/bg.wav"/>
  <item id="4" editorPath="Sound/pin2.wav"/>
  <item id="5" editorPath="Sound/any.wav"/>
  <item id="6" editorPath="Sound/bad.wav"/>
  <item id="7" editorPath="Sound/broken.wav"/>
  <item id="8" editorPath="Sound/other.wav"/>
</resources>)";

// Each test: a clean engine with the mixer attached, the catalogue loaded, a fresh settings
// file and a manager on it (not yet Init).
class AudioFixture : public ::testing::Test {
 protected:
  // Runs once per suite, and again for a suite derived from this fixture, so the tear-down deletes
  // the folders and clears the pointer.
  static void SetUpTestSuite() {
    s_folders = new restest::DataFolders("audio");
    const std::string longWav = LongWav();
    restest::WriteBundle(s_folders->Packaged() / "sound.bundle",
                         {{"Sound/long.wav", longWav},
                          {"Sound/pin2.wav", longWav},
                          {"Sound/any.wav", longWav},
                          {"Sound/bad.wav", longWav},
                          {"Sound/other.wav", longWav},
                          {"Sound/broken.wav", "RIFF not really"},
                          {"Sound/UI/click.wav", ReadFile(fs::path(SAMPLE_SOUND_DIR) / "UI" / "click.wav")},
                          {"Sound/Music/bg.wav", ReadFile(fs::path(SAMPLE_SOUND_DIR) / "Music" / "bg.wav")}});
    restest::WriteBundle(s_folders->Root() / "cfg" / "normalcfg.bundle",
                         {{"Config/audioConfig.xml", AUDIO_TABLE}, {"Config/resources.xml", CATALOGUE}});
  }
  static void TearDownTestSuite() {
    delete s_folders;
    s_folders = nullptr;
  }

  void SetUp() override {
    engine::Engine::Reset();
    engine::InstallFrameServices();
    // The bundle manager outlives the test, so its bundle is kept here and put back in TearDown.
    m_savedCfg = BundleMgr::instance().m_normalCfgBundle;
    BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(s_folders->Root() / "cfg" / "normalcfg.bundle");
    // Must follow the swap above, since the catalogue lies in the new config bundle.
    ResourceManager::instance().Init();
    // One file per test name, removed first so that factors stored by an earlier run cannot leak
    // in.
    m_settingsFile = s_folders->Root() / ("settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".sqlite");
    fs::remove(m_settingsFile);
    m_settings = std::make_unique<engine::SettingsStore>(m_settingsFile);
    m_mgr = std::make_unique<AudioMgr>(*m_settings);
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the manager and the settings still exist during
    // the reset.
    engine::Engine::Reset();
    BundleMgr::instance().m_normalCfgBundle = m_savedCfg;
  }

  // `at` throws when the pool has no channel i, so call Init first. Do not keep the reference
  // after the channel is destroyed.
  AudioChannelItem& Sound(int i) { return *m_mgr->m_channalMgr.m_soundList.at(static_cast<size_t>(i)).Get(); }
  AudioChannelItem& Music(int i) { return *m_mgr->m_channalMgr.m_musicList.at(static_cast<size_t>(i)).Get(); }
  // Which of the channels play, as "10010000".
  static std::string Playing(const std::vector<engine::Ref<AudioChannelItem>>& list) {
    std::string out;
    for (const auto& ref : list) out += ref->IsPlaying() ? '1' : '0';
    return out;
  }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Step(FRAME);
  }

  static inline restest::DataFolders* s_folders = nullptr;
  std::shared_ptr<engine::AssetBundle> m_savedCfg;
  fs::path m_settingsFile;
  // Declared before the manager, which refers to it, and so destroyed after it.
  std::unique_ptr<engine::SettingsStore> m_settings;
  std::unique_ptr<AudioMgr> m_mgr;
  restest::LogCapture m_log;
};

}  // namespace audiotest
