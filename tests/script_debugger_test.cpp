// Debug mode opens the script debugger on 127.0.0.1:56000 only; release mode opens nothing.
// Each mode needs its own process: the runtime starts once and reads the mode then.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string RunProbe(const std::string& mode, int& status) {
  std::string command = std::string(SCRIPT_DEBUG_PROBE) + " " + mode + " " + HOTFIX_SAMPLE_DLL + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
  status = pipe ? pclose(pipe) : -1;
  return output;
}

TEST(ScriptDebugger, DebugModeListensOnLoopbackPort56000) {
  int status = 0;
  std::string output = RunProbe("debug", status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output, "LISTEN 127.0.0.1:56000\n");
}

TEST(ScriptDebugger, ReleaseModeOpensNoPort) {
  int status = 0;
  std::string output = RunProbe("release", status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output, "");
}

}  // namespace
