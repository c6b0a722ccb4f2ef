// Threads meeting on one connection: the main thread closing while another thread's send is
// blocked, listeners that call back in, and storms of reconnections while a second thread
// sends and disconnects as the heartbeat does. Run under the tsan preset as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "tests/net_client_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST_F(NetClientCase, CloseWakesASendBlockedOnAnotherThread) {
  GameServerOptions options;
  options.stopReading = true;
  Serve(options);
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  RemoteConnection& connection = client->connection();

  // The thread plays the heartbeat's timer thread, which sends under the connection lock.
  std::atomic<int> entered{0}, left{0};
  std::atomic<Clock::rep> sendReturnedAt{0};
  std::thread sender([&] {
    SpObject arg;
    arg.Insert("what", SpObject(std::string(60000, 's')));
    for (int i = 1; i <= 100; ++i) {
      entered = i;
      connection.Send("sayhello", &arg);
      sendReturnedAt = Clock::now().time_since_epoch().count();
      left = i;
      if (!connection.isConnect()) return;
    }
  });
  // Blocked: a send that has not returned for 100 ms (an unblocked one takes microseconds).
  auto stuckSince = Clock::now();
  int watched = -1;
  const auto giveUp = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < giveUp) {
    if (entered != left) {
      if (watched != entered) {
        watched = entered;
        stuckSince = Clock::now();
      } else if (Clock::now() - stuckSince > std::chrono::milliseconds(100)) {
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(entered.load(), left.load()) << "the send never blocked";
  const auto closeAt = Clock::now();
  client->Close();
  const auto closeTook = Clock::now() - closeAt;
  sender.join();
  const auto sendTook = Clock::time_point(Clock::duration(sendReturnedAt.load())) - closeAt;
  EXPECT_LT(closeTook, std::chrono::milliseconds(600));
  EXPECT_LT(sendTook, std::chrono::milliseconds(600));

  // The closed connection reports nothing more, and a new one is left alone.
  Serve(GameServerOptions{});
  states.clear();
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0 / 60);
  EXPECT_EQ(Count(NetState::Error), 0u) << "the woken send was a close, not a failure";
  EXPECT_EQ(Count(NetState::Disconnect), 0u);
  EXPECT_EQ(states.back(), NetState::ConnectSuccess);
}

TEST_F(NetClientCase, ListenersMayCallBackIntoTheConnection) {
  Serve(GameServerOptions{});
  struct Reentrant : INetStateListener {
    NetClientCase* test;
    int successes = 0;
    void OnNetStateChanged(NetState state, const NetStateValue&) override {
      if (state != NetState::ConnectSuccess) return;
      ++successes;
      test->SayHello("from listener " + std::to_string(successes));
      // The first success tears the connection down and connects again from inside.
      if (successes == 1) {
        test->client->Close();
        test->Connect(true);
      }
    }
  } reentrant;
  reentrant.test = this;
  client->AddNetStateListener(&reentrant);
  reconnecting = true;
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return answerCount == 2 && !client->checkIfHasCachePacks(); }))
      << answerCount << " answers, " << states.size() << " states, cache " << client->checkIfHasCachePacks()
      << ", successes " << reentrant.successes;
  EXPECT_EQ(answers["hello from listener 1"], 1);
  EXPECT_EQ(answers["hello from listener 2"], 1);
  EXPECT_EQ(reentrant.successes, 2);
}

TEST_F(NetClientCase, ReconnectStormsWithAnotherThreadSendingAndDisconnecting) {
  GameServerOptions options;
  options.dropAfter = 5;
  options.pushEverySeconds = 1;
  Serve(options);
  RemoteConnection& connection = client->connection();
  std::atomic<bool> stop{false};
  std::thread heartbeatLike([&] {
    SpObject arg;
    arg.Insert("what", SpObject("tick"));
    for (int i = 0; !stop; ++i) {
      connection.Send("sayhello", &arg);
      if (i % 7 == 0) connection.Disconnect();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    Connect(round % 2 == 1);
    const int frames = static_cast<int>(random() % 12);
    for (int f = 0; f < frames; ++f) {
      SayHello("storm");
      engine::Engine::Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (random() % 3 == 0) client->Resend(random() % 2 == 0);
    if (random() % 2 == 0) client->Close();
  }
  stop = true;
  heartbeatLike.join();
  // Whatever the storm left, a calm connection still works.
  client->ClearMsgQueue();
  answerCount = 0;
  Serve(GameServerOptions{});
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  SayHello("calm");
  ASSERT_TRUE(FramesUntil([&] { return answers["hello calm"] == 1; }));
}

}  // namespace
