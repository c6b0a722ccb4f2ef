/*
 * Runs the game client's network layer against a dev server in the same process, switching on one
 * kind of server misbehaviour at a time. A test fills in GameServerOptions, calls Serve and then
 * Connect, which needs the running server's port. After that, FramesUntil steps the engine until
 * the fixture's records of answers, pushes and connection states show the expected result. A false
 * return from FramesUntil means the time limit was reached, so waits that matter are wrapped in
 * ASSERT_TRUE.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/net_client_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST_F(NetClientCase, SaysHelloAndHearsThePushedHeartbeat) {
  GameServerOptions options;
  options.pushEverySeconds = 1;
  Serve(options);
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  SayHello("world");
  ASSERT_TRUE(FramesUntil([&] { return answerCount == 1 && !pushed.empty(); }));
  EXPECT_EQ(answers["hello world"], 1);
  EXPECT_EQ(pushed[0], "heartbeat");
  // Comparing the whole list also rules out a drop and reconnection during the exchange.
  EXPECT_EQ(states, (std::vector<NetState>{NetState::ConnectStart, NetState::ConnectSuccess}));
}

TEST_F(NetClientCase, SilentServerPushesNothing) {
  // The pushing round comes first and shows that the wait is long enough for a heartbeat to
  // arrive, which gives the silence in the second round its meaning.
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "pushing");
    GameServerOptions options;
    options.pushEverySeconds = 1;
    options.silent = silent;
    Serve(options);
    pushed.clear();
    Connect();
    ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
    // The push interval is one second, so 1.5 seconds leaves room for one push. The result of the
    // wait is ignored because the silent round is meant to use it up.
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    (void)FramesUntil([&] { return Clock::now() > until || !pushed.empty(); });
    EXPECT_EQ(pushed.empty(), silent);
    client->Close();
  }
}

TEST_F(NetClientCase, DelayedAnswersStillArriveInOrder) {
  GameServerOptions options;
  options.delayMs = 80;
  Serve(options);
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  // Taken before the first request, so the measured time can't come out shorter than the server's
  // delay.
  const auto sent = Clock::now();
  for (int i = 0; i < 5; ++i) SayHello(std::to_string(i));
  ASSERT_TRUE(FramesUntil([&] { return answerCount == 5; }));
  EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(80));
  EXPECT_EQ(answerOrder, (std::vector<std::string>{"hello 0", "hello 1", "hello 2", "hello 3", "hello 4"}));
}

TEST_F(NetClientCase, FramesWrittenOneByteAtATimeAreReassembled) {
  GameServerOptions options;
  options.split = true;
  options.pushEverySeconds = 1;
  Serve(options);
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  for (int i = 0; i < 20; ++i) SayHello("piece " + std::to_string(i));
  ASSERT_TRUE(FramesUntil([&] { return answerCount == 20 && !pushed.empty(); }));
  // Twenty answers under twenty different texts mean that each request was answered exactly once
  // and no text was garbled into another.
  EXPECT_EQ(answers.size(), 20u);
}

TEST_F(NetClientCase, AnUndecodableFrameIsSkippedAndTheConnectionGoesOn) {
  GameServerOptions options;
  options.garbage = true;
  Serve(options);
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  SayHello("after garbage");
  ASSERT_TRUE(FramesUntil([&] { return answerCount == 1; }));
  EXPECT_TRUE(Logged(engine::LogType::Error, "sproto unpack")) << Errors();
  EXPECT_TRUE(client->isConnect());
}

TEST_F(NetClientCase, AnOversizeFrameRaisesErrorAndTheClientCanReconnectAtOnce) {
  GameServerOptions options;
  options.oversize = true;
  Serve(options);
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return Count(NetState::Error) == 1; }));
  EXPECT_TRUE(Logged(engine::LogType::Error, "out of size!!!!!recv data size:8191"));
  // Only states that carry a value add to params, so the connect states leave it empty and the
  // error's text is its single entry.
  ASSERT_EQ(params.size(), 1u);
  EXPECT_TRUE(params[0].starts_with("NetSocket.recvCallback, exp: "));
  EXPECT_FALSE(client->isConnect());
  Connect(true);
  // The first connection already counted one success, so the second can only come from the
  // reconnection.
  ASSERT_TRUE(FramesUntil([&] { return Count(NetState::ConnectSuccess) == 2; }));
}

TEST_F(NetClientCase, AServerThatStopsReadingMakesTheSendFailWithinItsDeadline) {
  GameServerOptions options;
  options.stopReading = true;
  Serve(options);
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  const std::string bulk(60000, 'b');
  Clock::duration longest{};
  // Up to 200 requests of 60,000 bytes, about 12 MB, are pushed at a server that doesn't read,
  // until a send fails and the connection is given up.
  for (int i = 0; i < 200 && client->isConnect(); ++i) {
    const auto start = Clock::now();
    SayHello(bulk);
    longest = std::max(longest, Clock::now() - start);
  }
  EXPECT_FALSE(client->isConnect());
  EXPECT_LT(longest, std::chrono::milliseconds(900)) << "one send waits at most its 500 ms deadline";
  // The loop above steps no frames, so the Error state is awaited with frames running.
  ASSERT_TRUE(FramesUntil([&] { return Count(NetState::Error) == 1; }));
  EXPECT_TRUE(Logged(engine::LogType::Warning, "send error, protoName:sayhello, session:"));
  EXPECT_TRUE(client->checkIfHasCachePacks()) << "the unanswered requests wait for a resend";
}

TEST_F(NetClientCase, ForcedDropsLoseNoRequestAndDoubleNone) {
  GameServerOptions options;
  options.dropAfter = 97;
  Serve(options);
  // Set before Connect so that even the first drop is answered: the fixture then reconnects and
  // resends after each successful connect.
  reconnecting = true;
  Connect();
  ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  constexpr int TOTAL = 1000;
  constexpr int WINDOW = 32;
  int sent = 0;
  ASSERT_TRUE(FramesUntil(
    [&] {
      while (sent < TOTAL && sent - answerCount < WINDOW) SayHello(std::to_string(sent++));
      return answerCount >= TOTAL && !client->checkIfHasCachePacks();
    },
    std::chrono::seconds(120)));
  // A few more frames, so a late duplicate would have been dispatched.
  for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0 / 60);
  EXPECT_EQ(answerCount, TOTAL);
  ASSERT_EQ(answers.size(), static_cast<size_t>(TOTAL));
  for (const auto& [msg, times] : answers) EXPECT_EQ(times, 1) << msg;
  // With a drop after every 97, 1000 requests need at least 1000 / 97 = 10 connections in integer
  // division, which proves that the drops took place.
  EXPECT_GE(server->Connections(), TOTAL / 97);
  EXPECT_GE(Count(NetState::ResendStart), 1u);
}

}  // namespace
