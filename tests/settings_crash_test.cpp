// A settings store killed with SIGKILL right after Save() keeps everything it saved and
// nothing it had not.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/settings/settings_store.h"
#include "tests/kill_after_first_line.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs the writer child for one round and kills it once it reports the save.
void RunAndKill(const fs::path& file, int round) {
  KilledChild child = KillAfterFirstLine({SETTINGS_WRITER_PATH, file.string(), std::to_string(round)});
  // A wrong first line is only recorded, while a child that did not die by SIGKILL ends this
  // helper, since the round then proves nothing.
  EXPECT_EQ(child.firstLine, "saved");
  ASSERT_TRUE(child.killedBySigkill) << "child status " << child.status;
}

TEST(SettingsCrashTest, SavedSettingsSurviveKillNine) {
  fs::path dir = fs::temp_directory_path() / ("settings_crash_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::path file = dir / "settings.sqlite";

  Log::SetTerminalOutput(false);
  std::mutex mutex;
  std::vector<std::string> errors;
  auto id = Log::SubscribeAnyThread([&](const std::string& text, const std::string&, LogType type) {
    // The callback may run on a thread other than the test's, so the lock guards the list.
    std::lock_guard lock(mutex);
    if (type == LogType::Error) errors.push_back(text);
  });

  // The file is kept between rounds: in round 3 it has been through three kills and must still
  // hold the keys of rounds 1 to 3.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunAndKill(file, round);
    SettingsStore store(file);
    // After its save the child set this key to "unsaved" and deleted this round's language key, so
    // the saved values show that both changes were rolled back.
    EXPECT_EQ(store.GetString("round"), std::to_string(round));
    EXPECT_FLOAT_EQ(store.GetFloat("MUSIC_VOLUME_FACTOR"), 0.75f);
    for (int earlier = 1; earlier <= round; ++earlier) {
      EXPECT_EQ(store.GetString("语言_" + std::to_string(earlier)), "简体中文");
      EXPECT_EQ(store.GetInt("count_" + std::to_string(earlier)), 1000 + earlier);
    }
    // The first and last of the child's 8000 unsaved keys.
    EXPECT_FALSE(store.HasKey("unsaved_0"));
    EXPECT_FALSE(store.HasKey("unsaved_7999"));
  }
  // The callback refers to the local mutex and list, so it is removed before they go.
  Log::Unsubscribe(id);
  Log::SetTerminalOutput(true);
  EXPECT_TRUE(errors.empty()) << errors.front();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
