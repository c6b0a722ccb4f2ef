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

namespace {

namespace fs = std::filesystem;

void RunAndKill(const fs::path& root, const std::string& event) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  std::string rootArg = root.string(), eventArg = event;
  std::vector<char*> args;
#ifdef TEST_EMULATOR
  args.push_back(const_cast<char*>(TEST_EMULATOR));
#endif
  for (char* arg : {const_cast<char*>(AUDIO_SETTINGS_CHILD), rootArg.data(), eventArg.data()}) args.push_back(arg);
  args.push_back(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(line, "ready");
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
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
