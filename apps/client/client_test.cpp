// The client program itself, as ./dev demo runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct ClientRun {
  int status = -1;
  std::string output;
};

ClientRun RunClient(const std::string& args) {
  ClientRun run;
  std::string command = std::string(TOOL_PROGRAM_PATH) + " " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ClientTest, DemoEntersTheSampleScriptAndReports) {
#ifdef CLIENT_UNDER_TSAN
  GTEST_SKIP() << "the embedded runtime deadlocks under ThreadSanitizer";
#endif
  auto dir = std::filesystem::temp_directory_path() / ("client_demo_" + std::to_string(::getpid()));
  // Release mode: no debugger port, which another test owns.
  ClientRun run = RunClient("--demo --release --frames=30 --demo-dir=" + dir.string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("config bundle normalcfg.bundle loaded"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("its Init completed at frame"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "gamelog")) << "the log file lives in the demo's data folder";
  std::filesystem::remove_all(dir);
}

TEST(ClientTest, BadCommandLinesNameTheProblem) {
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"--bogus", 2, "unknown option '--bogus'"},
      {"--frames=0", 2, "--frames needs a positive whole number"},
      {"--data-dir=", 2, "--data-dir"},
      {"--frames=5 --data-dir=/tmp/client_no_script", 2, "no game script"},
  };
  for (const Case& c : cases) {
    ClientRun run = RunClient(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
  }
}

}  // namespace
