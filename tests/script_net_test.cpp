// The sample script's hello over the real runtime and the dev game server on loopback.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "framework/net/client_net.h"
#include "framework/scripthost/script_bindings.h"
#include "tests/script_host_fixture.h"
#include "tools/game-server/game_server.h"

namespace {

// Runs a game server inside the test process and follows the script's connection to it through the
// log lines it writes. The address has to be set before the game starts, since the script says
// hello at that point. FramesUntil then steps the engine in real time until the expected line is
// captured. The address outlives a single test, so TearDown resets it.
class ScriptNetTest : public ScriptHostTest {
 protected:
  void TearDown() override {
    SetScriptGameServer("");
    engine::Engine::Reset();
    ScriptHostTest::TearDown();
  }
  // Real-time frames: the connection's progress is on the network thread.
  bool FramesUntil(std::string_view line) {
    // Gives up after ten seconds, so a connection that never reports fails the test and does not
    // hang it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Count(line) == 0) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
};

TEST_F(ScriptNetTest, TheScriptSaysHelloAtGameStartAndLogsTheAnswer) {
  // Declared before the server so that it is destroyed after it; the server's callback holds a
  // reference to this counter.
  std::atomic<int> requests{0};
  GameServer server(GameServerOptions{}, [&](const std::string& line) {
    if (line.starts_with("sayhello")) ++requests;
  });
  ASSERT_EQ(server.Start(), "");
  SetScriptGameServer("127.0.0.1:" + std::to_string(server.Port()));
  LoadSample();
  StartGame();
  ASSERT_TRUE(FramesUntil("[NetHello]sayhello answered 0: hello hello from the script"));
  EXPECT_EQ(Count("[NetHello]state ConnectSuccess"), 1);
  EXPECT_TRUE(ClientNet::instance()->isConnect());

  // A second answer reaches the persistent callback once, not once per registration.
  auto again = CallScript("HotFix_Project.NetHello", "SayHelloAgain");
  ASSERT_TRUE(again.Ok()) << again.Error()->Text();
  // The first answer reads "answered 0: hello hello from the script", so it does not match this
  // text. The loop stops at the first match or after 5000 tries, and the count below then shows a
  // doubled callback as 2.
  for (int i = 0; i < 5000 && Count("answered 0: hello again") == 0; ++i) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(Count("answered 0: hello again"), 1);
  EXPECT_EQ(requests, 2);
}

TEST_F(ScriptNetTest, TheScriptHearsAFailedConnect) {
  int port = 0;
  {
    // Starting a server and letting it go out of scope yields a port number on which nothing
    // listens any more, so the connect is bound to fail.
    GameServer server(GameServerOptions{});
    ASSERT_EQ(server.Start(), "");
    port = server.Port();
  }
  SetScriptGameServer("127.0.0.1:" + std::to_string(port));
  LoadSample();
  StartGame();
  ASSERT_TRUE(FramesUntil("[NetHello]state ConnectFail"));
  EXPECT_EQ(Count("answered"), 0);
}

TEST_F(ScriptNetTest, NoGameServerMeansNoConnection) {
  LoadSample();
  StartGame();
  EXPECT_EQ(Count("[NetHello]"), 0);
}

}  // namespace
