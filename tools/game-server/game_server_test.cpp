/*
 * Checks option parsing in process, starts a server on the sample schemas, and runs the finished
 * program through popen. No client connects; the tests look at parsed values, error text, the port
 * taken and the exit status.
 */
#include "tools/game-server/game_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <csignal>
#include <string>
#include <vector>

namespace {

TEST(GameServerOptionsTest, ParsesEveryFaultSwitchAndNamesBadFlags) {
  std::vector<std::string_view> args = {"--port", "0", "--push-every", "2", "--drop-after", "3", "--delay-ms", "40",
                                        "--garbage", "--split", "--oversize", "--stop-reading", "--silent"};
  auto options = ParseGameServerOptions(args);
  ASSERT_TRUE(options) << options.Error();
  EXPECT_EQ(options->pushEverySeconds, 2);
  EXPECT_EQ(options->dropAfter, 3);
  EXPECT_EQ(options->delayMs, 40);
  EXPECT_TRUE(options->garbage && options->split && options->oversize && options->stopReading && options->silent);

  // error is a piece of text that the message must contain, so its other wording is free to
  // change.
  struct Bad {
    std::vector<std::string_view> args;
    const char* error;
  } bad[] = {
    {{"--port", "70000"}, "--port"},
    {{"--push-every", "0"}, "--push-every"},
    {{"--drop-after", "x"}, "--drop-after"},
    {{"--loud"}, "unknown option '--loud'"},
    {{"--c2s", "/nonexistent/file.sproto", "--s2c", "/nonexistent/file.sproto"}, "--c2s"},
  };
  for (const Bad& b : bad) {
    // With both schema files missing, --c2s is the one named, because files are read as their
    // flags are met.
    auto parsed = ParseGameServerOptions(b.args);
    ASSERT_FALSE(parsed) << b.error;
    EXPECT_NE(parsed.Error().find(b.error), std::string::npos) << parsed.Error();
  }
}

TEST(GameServerOptionsTest, LoadsTheSampleProtocol) {
  std::vector<std::string_view> args = {"--c2s", SAMPLE_PROTOCOL_DIR "/game_c2s.sproto", "--s2c", SAMPLE_PROTOCOL_DIR "/game_s2c.sproto"};
  auto options = ParseGameServerOptions(args);
  ASSERT_TRUE(options) << options.Error();
  GameServer server(*options);
  EXPECT_EQ(server.Start(), "");
  // The default port 0 must have been replaced by the one bound; the destructor then stops the
  // server.
  EXPECT_GT(server.Port(), 0);
}

// The program prints the port it took and stops by itself.
TEST(GameServerProgramTest, PortZeroPrintsThePortTaken) {
  FILE* out = ::popen(TOOL_PROGRAM_PATH " --port 0 --max-seconds 1", "r");
  ASSERT_NE(out, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof(line), out), nullptr);
  std::string text = line;
  EXPECT_TRUE(text.starts_with("game-server: listening on 127.0.0.1:")) << text;
  // The port follows the last colon, and stoi stops at the line break.
  EXPECT_GT(std::stoi(text.substr(text.rfind(':') + 1)), 0);
  // pclose waits for the exit that --max-seconds 1 brings about; 0 means a normal exit with status
  // 0.
  EXPECT_EQ(::pclose(out), 0);
}

}  // namespace
