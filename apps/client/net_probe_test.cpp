/*
 * Runs the probe and the demo against a game server started inside the test process, and judges
 * them by exit status and printed text. The fixture resets the engine before and after each test,
 * so engine state does not carry over. Each test reads the port back from the server after Start,
 * and the probe test also compares the server's own request count with the answers printed.
 */
#include "apps/client/net_probe.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "tools/game-server/game_server.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class NetProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetTerminalOutput(false);
    engine::Engine::Reset();
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::Log::SetTerminalOutput(true);
  }
};

TEST_F(NetProbeTest, EndpointsNeedAHostAndAPort) {
  auto good = ParseNetEndpoint("127.0.0.1:8888");
  ASSERT_TRUE(good) << good.Error();
  EXPECT_EQ(good->host, "127.0.0.1");
  EXPECT_EQ(good->port, 8888);
  // In order: no colon, empty host, port below the range, port above it, trailing letter, empty
  // port.
  for (const char* bad : {"127.0.0.1", ":8888", "host:0", "host:65536", "host:80x", "host:"}) {
    EXPECT_FALSE(ParseNetEndpoint(bad)) << bad;
  }
}

TEST_F(NetProbeTest, ProbeTimesEachAnswer) {
  GameServer server(GameServerOptions{});
  ASSERT_EQ(server.Start(), "");
  std::ostringstream out;
  EXPECT_EQ(RunNetProbe({"127.0.0.1", server.Port()}, 4, out), 0) << out.str();
  EXPECT_EQ(Occurrences(out.str(), " answered in "), 4u) << out.str();
  EXPECT_NE(out.str().find("client: state ConnectSuccess"), std::string::npos);
  EXPECT_EQ(server.Requests(), 4);
}

TEST_F(NetProbeTest, ProbeOfANonListeningPortFails) {
  // The inner scope destroys the server before the probe runs, which leaves the number of a port
  // that was just given up.
  int port;
  {
    GameServer gone(GameServerOptions{});
    ASSERT_EQ(gone.Start(), "");
    port = gone.Port();
  }
  std::ostringstream out;
  EXPECT_EQ(RunNetProbe({"127.0.0.1", port}, 1, out), 1);
  EXPECT_NE(out.str().find("client: state ConnectFail"), std::string::npos) << out.str();
}

TEST_F(NetProbeTest, DemoSurvivesTheForcedDropsWithAResend) {
  GameServerOptions options;
  options.pushEverySeconds = 1;
  // The demo makes 8 requests, more than this limit, so it cannot finish on its first connection
  // and has to resend.
  options.dropAfter = 3;
  options.c2sSchema = *engine::ReadWholeFile(std::string(SAMPLE_PROTOCOL_DIR) + "/game_c2s.sproto");
  options.s2cSchema = *engine::ReadWholeFile(std::string(SAMPLE_PROTOCOL_DIR) + "/game_s2c.sproto");
  GameServer server(options);
  ASSERT_EQ(server.Start(), "");
  std::ostringstream out;
  EXPECT_EQ(RunNetDemo({"127.0.0.1", server.Port()}, out), 0) << out.str();
  EXPECT_NE(out.str().find("8 requests answered once each"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("client: state ResendStart"), std::string::npos);
  EXPECT_NE(out.str().find("Proto:sayhello"), std::string::npos) << "the traffic statistics";
}

}  // namespace
