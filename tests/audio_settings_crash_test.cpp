// The volume factors a client stored survive a SIGKILL once the application was paused, lost
// focus or quit, without the script saving anything itself; without such an event they are
// lost, as a kill loses any unsaved write.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/settings/settings_store.h"
#include "tests/kill_after_first_line.h"

namespace {

namespace fs = std::filesystem;

void RunAndKill(const fs::path& root, const std::string& event) {
  KilledChild child = KillAfterFirstLine({AUDIO_SETTINGS_CHILD, root.string(), event});
  ASSERT_EQ(child.firstLine, "ready");
  ASSERT_TRUE(child.killedBySigkill) << "child status " << child.status;
}

TEST(AudioSettingsCrashTest, FactorsAreDurableAfterPauseFocusLossOrQuit) {
  const struct {
    const char* event;
    bool kept;
  } cases[] = {{"pause", true}, {"focus-loss", true}, {"quit", true}, {"none", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    fs::path root = fs::temp_directory_path() / ("audio_settings_" + std::to_string(::getpid()) + "_" + c.event);
    fs::remove_all(root);
    RunAndKill(root, c.event);
    engine::SettingsStore store(root / "data" / std::string(engine::SettingsStore::FILE_NAME));
    EXPECT_EQ(store.HasKey("SOUND_VOLUME_FACTOR"), c.kept);
    EXPECT_EQ(store.GetFloat("SOUND_VOLUME_FACTOR", -1), c.kept ? 0.25f : -1.0f);
    EXPECT_EQ(store.GetFloat("MUSIC_VOLUME_FACTOR", -1), c.kept ? 0.75f : -1.0f);
    fs::remove_all(root);
  }
}

}  // namespace
