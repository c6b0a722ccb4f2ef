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

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs the writer child for one round and kills it once it reports the save.
void RunAndKill(const fs::path& file, int round) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  std::string fileArg = file.string();
  std::string roundArg = std::to_string(round);
  std::vector<char*> args;
#ifdef TEST_EMULATOR  // a cross build's child runs through the emulator
  args.push_back(const_cast<char*>(TEST_EMULATOR));
#endif
  for (char* arg : {const_cast<char*>(SETTINGS_WRITER_PATH), fileArg.data(), roundArg.data()}) args.push_back(arg);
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
  EXPECT_EQ(line, "saved");
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

TEST(SettingsCrashTest, SavedSettingsSurviveKillNine) {
  fs::path dir = fs::temp_directory_path() / ("settings_crash_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::path file = dir / "settings.sqlite";

  Log::SetTerminalOutput(false);
  std::mutex mutex;
  std::vector<std::string> errors;
  auto id = Log::SubscribeAnyThread([&](const std::string& text, const std::string&, LogType type) {
    std::lock_guard lock(mutex);
    if (type == LogType::Error) errors.push_back(text);
  });

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunAndKill(file, round);
    SettingsStore store(file);
    EXPECT_EQ(store.GetString("round"), std::to_string(round));
    EXPECT_FLOAT_EQ(store.GetFloat("MUSIC_VOLUME_FACTOR"), 0.75f);
    for (int earlier = 1; earlier <= round; ++earlier) {
      EXPECT_EQ(store.GetString("语言_" + std::to_string(earlier)), "简体中文");
      EXPECT_EQ(store.GetInt("count_" + std::to_string(earlier)), 1000 + earlier);
    }
    EXPECT_FALSE(store.HasKey("unsaved_0"));
    EXPECT_FALSE(store.HasKey("unsaved_7999"));
  }
  Log::Unsubscribe(id);
  Log::SetTerminalOutput(true);
  EXPECT_TRUE(errors.empty()) << errors.front();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
