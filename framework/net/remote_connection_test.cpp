/*
 * Checks the connection from outside, over real loopback sockets, with time under the test's
 * control. The main thread plays the frame loop: a test connects, lets a peer read or write bytes,
 * then steps Update until the queued states and packages come out at the listener and the receive
 * callback. Frame timeouts follow the dt given to Update, while heartbeat silence follows the
 * stepped clock and timers fired by hand, so neither needs real waiting. The short sleeps are
 * there for the network thread and the sockets, which do run in real time.
 */
#include "framework/net/remote_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "engine/platform/atomic_file.h"
#include "framework/net/net_test_util.h"
#include "framework/net/network_manager.h"
#include "framework/net/sproto/sproto_builtin.h"

namespace {

using engine::LogType;

std::string SampleSchema(const char* name) { return *engine::ReadWholeFile(std::string(SAMPLE_PROTOCOL_DIR) + "/" + name); }

SpObject Hello(const std::string& what) {
  SpObject arg;
  arg.Insert("what", SpObject(what));
  return arg;
}

// Tests keep their connection as a local, so it is destroyed before the listener, clock and result
// list it refers to. Sharing a connection through the fixture would need the same order of
// destruction.
class RemoteConnectionTest : public ::testing::Test {
 protected:
  // The session-to-protocol lookup is reached through static calls, so entries from one test would
  // otherwise be visible to the next, where session numbers start again at 1.
  void SetUp() override { NetworkManager::ResetTables(); }

  // A connection on the stepped clock with the built-in or the sample schemas.
  std::unique_ptr<RemoteConnection> Make(bool sample = false) {
    auto connection = std::make_unique<RemoteConnection>(clock.Make());
    const std::string s2cText = sample ? SampleSchema("game_s2c.sproto") : std::string(s2c::sproto);
    const std::string c2sText = sample ? SampleSchema("game_c2s.sproto") : std::string(c2s::sproto);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function must return the connection.
    EXPECT_TRUE(connection->Initialize(s2cText, c2sText, "package",
                                       [this](const SpRpcResult& r) { received.push_back(Describe(r)); }, false));
    connection->AddNetStateListener(&listener);
    return connection;
  }

  // Flattens a result into one comparable line: a response to session 7 with msg "hi 7" becomes
  // "sayhello response 7 hi 7", and a push without an argument ends at its session, as in
  // "heartbeat request 0".
  static std::string Describe(const SpRpcResult& r) {
    std::string text = r.Protocol->Name + (r.Op == SpRpcOp::Response ? " response " : " request ") + std::to_string(r.Session);
    if (r.Arg) text += " " + SpObject::AsString(&*r.Arg, "msg", "", false);
    return text;
  }

  // Waits for one more ConnectSuccess than before, so it also works for a second connect on the
  // same connection. A fatal failure here returns only from this helper, not from the calling
  // test.
  void ConnectTo(RemoteConnection& connection, int port) {
    const size_t before = Count(NetState::ConnectSuccess);
    EXPECT_FALSE(connection.Connect("127.0.0.1", port, false));
    ASSERT_TRUE(StepUntil(connection, [&] { return Count(NetState::ConnectSuccess) == before + 1; }));
  }

  // Counts states already delivered to the listener; one still queued in the connection does not
  // show until an Update hands it over.
  size_t Count(NetState state) const { return static_cast<size_t>(std::count(listener.states.begin(), listener.states.end(), state)); }

  NetLogCapture log;
  SteppedClock clock;
  RecordingListener listener;
  std::vector<std::string> received;
};

TEST_F(RemoteConnectionTest, ConnectsByAddressOrNameAndReturnsFalseWhilePending) {
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    LoopbackPeer peer;
    // The listener is shared by both rounds of the loop, and the exact comparison below needs it
    // empty.
    listener.states.clear();
    auto connection = Make();
    EXPECT_FALSE(connection->Connect(host, peer.Port(), false));
    EXPECT_TRUE(log.Contains(LogType::Log, std::string("ClientNet, connect: ") + host + " port: " + std::to_string(peer.Port()) + " handle: "));
    ASSERT_TRUE(StepUntil(*connection, [&] { return listener.states.size() == 2; }));
    EXPECT_EQ(listener.states, (std::vector<NetState>{NetState::ConnectStart, NetState::ConnectSuccess}));
    EXPECT_TRUE(connection->isConnect());
  }
}

TEST_F(RemoteConnectionTest, RefusedConnectFailsOnTheNextFrame) {
  // The listening peer lives just long enough to supply a port number. Once the inner scope closes
  // it, nothing listens there and the connect is refused.
  int port;
  {
    LoopbackPeer gone;
    port = gone.Port();
  }
  auto connection = Make();
  EXPECT_FALSE(connection->Connect("127.0.0.1", port, false));
  ASSERT_TRUE(StepUntil(*connection, [&] { return listener.states.size() == 2; }));
  EXPECT_EQ(listener.states, (std::vector<NetState>{NetState::ConnectStart, NetState::ConnectFail}));
  EXPECT_TRUE(log.Contains(LogType::Warning, "beginReceive error,"));
  EXPECT_TRUE(log.Contains(LogType::Warning, "NetSocket.close, exp: ")) << "a refused socket cannot be shut down";
  EXPECT_EQ(log.Count(LogType::Log, "connect failed"), 1u);
  EXPECT_FALSE(connection->isConnect());
}

// 70000 does not fit a 16-bit port (65535 at most), so no attempt begins: ConnectStart is absent
// and a single frame delivers ConnectFail.
TEST_F(RemoteConnectionTest, BadPortFailsAtOnce) {
  auto connection = Make();
  EXPECT_FALSE(connection->Connect("127.0.0.1", 70000, false));
  connection->Update(0.02f);
  EXPECT_EQ(listener.states, (std::vector<NetState>{NetState::ConnectFail}));
  EXPECT_TRUE(log.Contains(LogType::Error, "invalid port 70000"));
}

TEST_F(RemoteConnectionTest, ConnectTimesOutAfterTenSecondsOfFrameTime) {
  FullListener full;
  auto connection = Make();
  (void)connection->Connect("127.0.0.1", full.Port(), false);
  // Ten frames of 1.0 add up to exactly 10.0, which equals CONNECT_TIMEOUT without exceeding it;
  // the eleventh frame brings 11.0 and fails the connect.
  for (int frame = 0; frame < 10; ++frame) connection->Update(1.0f);
  EXPECT_EQ(connection->curNetState(), NetState::ConnectStart) << "ten seconds are not above the limit";
  connection->Update(1.0f);
  EXPECT_EQ(connection->curNetState(), NetState::ConnectFail);
  EXPECT_EQ(log.Count(LogType::Warning, "connect timeout"), 1u);
  EXPECT_EQ(log.Count(LogType::Log, "connect failed"), 1u);
}

TEST_F(RemoteConnectionTest, ASettledConnectWinsOverALongFrame) {
  LoopbackPeer peer;
  auto connection = Make();
  (void)connection->Connect("127.0.0.1", peer.Port(), false);
  while (!peer.Accepted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The peer's accept does not prove that the client side has noticed its completion, so it gets a
  // moment before the long frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // 11 s is over the 10 s limit within one step. The finished connect has to be taken into account
  // before the timeout, or a long hitch would throw away a good socket.
  connection->Update(11.0f);
  EXPECT_EQ(connection->curNetState(), NetState::ConnectSuccess);
}

TEST_F(RemoteConnectionTest, RawPayloadGoesOutBehindItsLength) {
  LoopbackPeer peer;
  auto connection = Make();
  ConnectTo(*connection, peer.Port());
  std::vector<uint8_t> payload(300);
  // The values change from byte to byte, wrapping at 256, so a payload shifted or cut by the
  // framing would not compare equal.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  // The counter is a process-wide total that other tests also raise, so only the difference is
  // meaningful.
  const uint32_t sentBefore = RemoteConnection::sendCount();
  connection->Send("raw", payload, 300, 0, 0);
  std::vector<uint8_t> wire = peer.Received(302);
  ASSERT_EQ(wire.size(), 302u);
  // 300 is 0x012C, sent high byte first as 01 2C; with these two bytes the frame is 302 long.
  EXPECT_EQ(wire[0], 0x01);
  EXPECT_EQ(wire[1], 0x2C);
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), wire.begin() + 2));
  EXPECT_EQ(RemoteConnection::sendCount() - sentBefore, 302u);
}

TEST_F(RemoteConnectionTest, RawSendsOutsideTheirDataAreRefused) {
  LoopbackPeer peer;
  auto connection = Make();
  ConnectTo(*connection, peer.Port());
  std::vector<uint8_t> data(10, 1);
  std::vector<uint8_t> huge(70000, 1);
  // Three ways to be out of range: a negative length, 11 bytes from a 10-byte buffer, and 70000
  // bytes, which are present but exceed the 65535 that the length field can hold.
  connection->Send("raw", data, -1, 0, 0);
  connection->Send("raw", data, 11, 0, 0);
  connection->Send("raw", huge, 70000, 0, 0);
  connection->Send("raw", data, 1, 0, 0);  // a good one after them, to see what went out
  // The good frame is two length bytes plus one payload byte. The refusals are warnings only and
  // leave the connection up.
  EXPECT_EQ(peer.Received(3).size(), 3u);
  auto warnings = log.Of(LogType::Warning);
  ASSERT_EQ(std::count_if(warnings.begin(), warnings.end(), [](const std::string& w) { return w.starts_with("Send error, protoName:raw, exp:"); }), 3);
  EXPECT_TRUE(connection->isConnect());
}

TEST_F(RemoteConnectionTest, ResponsesMatchCachedRequestsBySessionOnce) {
  LoopbackPeer peer;
  // The server reads what the client writes, so its codec takes the two schemas in the opposite
  // order from Initialize.
  ServerCodec server(c2s::sproto, s2c::sproto);
  auto connection = Make();
  ConnectTo(*connection, peer.Port());
  for (int i = 1; i <= 7; ++i) {
    SpObject arg = Hello("n" + std::to_string(i));
    connection->Send("sayhello", &arg);
  }
  std::vector<SpRpcResult> requests;
  // TCP keeps no message boundaries, so the seven requests may arrive over several reads. The loop
  // gathers them and gives up after 50 tries instead of hanging.
  for (int tries = 0; requests.size() < 7 && tries < 50; ++tries) {
    auto more = server.Requests(peer.Received(1));
    requests.insert(requests.end(), more.begin(), more.end());
    if (requests.size() < 7) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(requests.size(), 7u);
  EXPECT_EQ(requests[6].Session, 7);
  EXPECT_EQ(SpObject::AsString(&*requests[6].Arg, "what", "", false), "n7");

  SpObject answer;
  answer.Insert("error_code", SpObject(0));
  answer.Insert("msg", SpObject("hi 7"));
  // Only the last request is answered, which shows that matching goes by session and not by cache
  // order: 1 to 6 must stay cached. The push carries session 0 and needs no cached request.
  peer.Write(server.Response(7, &answer));
  peer.Write(server.Push("heartbeat"));
  ASSERT_TRUE(StepUntil(*connection, [&] { return received.size() == 2; }));
  EXPECT_EQ(received, (std::vector<std::string>{"sayhello response 7 hi 7", "heartbeat request 0"}));
  std::vector<int> left;
  for (const CachePackInfo& pack : connection->cachePacks()) left.push_back(pack.session);
  EXPECT_EQ(left, (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // The same answer again finds nothing cached: dropped, not delivered twice.
  ServerCodec replay(c2s::sproto, s2c::sproto);
  (void)replay.Requests(peer.Received(1));
  peer.Write(replay.Response(7, &answer));
  // Frames of 0.07 s are longer than CMD_QUEUE_CHECK_INTERVAL (0.06 s), so the queue check is not
  // held back by frame time, and the sleeps let the network thread queue the repeated answer.
  for (int frame = 0; frame < 20; ++frame) {
    connection->Update(0.07f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(received.size(), 2u);
  EXPECT_TRUE(log.Contains(LogType::Error, "not contain session: 7"));
}

// The connect is flagged as a reconnection, so requests are held back twice: first while the
// socket is pending, then after ConnectSuccess until Resend runs. They still take sessions 1 and 2
// at once, which fixes their order.
TEST_F(RemoteConnectionTest, RequestsWaitForAPendingConnectOrAReconnection) {
  LoopbackPeer peer;
  ServerCodec server(c2s::sproto, s2c::sproto);
  auto connection = Make();
  SpObject arg = Hello("early");
  (void)connection->Connect("127.0.0.1", peer.Port(), true);
  connection->Send("sayhello", &arg);
  ASSERT_TRUE(StepUntil(*connection, [&] { return Count(NetState::ConnectSuccess) == 1; }));
  connection->Send("sayhello", &arg);  // still reconnecting: cached only
  EXPECT_EQ(connection->curSession(), 2);
  EXPECT_EQ(connection->getCachPacksLen(), 2);
  // Gives wrongly written bytes time to arrive; checking at once could pass merely because they
  // were still in transit.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(peer.Received(0).empty());

  connection->Resend(false);
  // Resend ends the holding back, so this request is written directly and must follow the cached
  // ones on the wire, giving 1, 2, 3.
  connection->Send("sayhello", &arg);  // the resend has gone out: this one goes at once
  std::vector<SpRpcResult> requests;
  for (int tries = 0; requests.size() < 3 && tries < 50; ++tries) {
    auto more = server.Requests(peer.Received(1));
    requests.insert(requests.end(), more.begin(), more.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].Session, 1);
  EXPECT_EQ(requests[1].Session, 2);
  EXPECT_EQ(requests[2].Session, 3);
}

// No Update runs between the answer's arrival and the second Connect, so the answer is still in
// the package queue when the generation changes. It must survive the change and remove its request
// from the cache, or the resend would repeat a request that was already answered.
TEST_F(RemoteConnectionTest, AnswersQueuedBeforeAReconnectionAreStillDelivered) {
  LoopbackPeer first;
  ServerCodec server(c2s::sproto, s2c::sproto);
  auto connection = Make();
  ConnectTo(*connection, first.Port());
  SpObject arg = Hello("before the drop");
  connection->Send("sayhello", &arg);
  auto requests = server.Requests(first.Received(1));
  ASSERT_EQ(requests.size(), 1u);
  SpObject answer;
  answer.Insert("msg", SpObject("late"));
  first.Write(server.Response(requests[0].Session, &answer));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // queued, not yet dispatched

  LoopbackPeer second;
  (void)connection->Connect("127.0.0.1", second.Port(), true);
  ASSERT_TRUE(StepUntil(*connection, [&] { return received.size() == 1; }));
  EXPECT_EQ(received[0], "sayhello response 1 late");
  EXPECT_EQ(connection->getCachPacksLen(), 0) << "nothing left for the resend";
}

TEST_F(RemoteConnectionTest, ResendRenumbersFromTheLastIssuedSessionOrKeepsNumbers) {
  auto connection = Make();
  // Uses up sessions 1 to 6 so that the cached requests get 7, 8 and 9, which makes old and new
  // numbers easy to tell apart.
  for (int i = 0; i < 6; ++i) (void)connection->GetNextSession();
  for (int i = 0; i < 3; ++i) {
    SpObject arg = Hello("x");
    connection->Send("sayhello", &arg);
  }
  auto sessions = [&] {
    std::vector<int> out;
    for (const CachePackInfo& pack : connection->cachePacks()) out.push_back(pack.session);
    return out;
  };
  ASSERT_EQ(sessions(), (std::vector<int>{7, 8, 9}));

  // Renumbering starts at the current session and not one after it: each cached request takes the
  // current number and then advances it. From 9 the requests get 9, 10 and 11, and the counter
  // ends at 12. The protocol lookup moves along, so 7 no longer resolves.
  connection->Resend(true);
  EXPECT_EQ(sessions(), (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(connection->curSession(), 12);
  EXPECT_EQ(NetworkManager::GetProtoBySession(9), "sayhello");
  EXPECT_EQ(NetworkManager::GetProtoBySession(11), "sayhello");
  EXPECT_FALSE(NetworkManager::GetProtoBySession(7).has_value());

  // With false the sessions and the counter stay as they are; just the writing and its log lines
  // are repeated.
  connection->Resend(false);
  EXPECT_EQ(sessions(), (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(connection->curSession(), 12);
  std::vector<std::string> lines;
  for (const std::string& line : log.Of(LogType::Log))
    if (line.starts_with("resend: ")) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"resend: sayhello, 9", "resend: sayhello, 10", "resend: sayhello, 11",
                                             "resend: sayhello, 9", "resend: sayhello, 10", "resend: sayhello, 11"}));
}

TEST_F(RemoteConnectionTest, ResendSucceedsWhenTheCacheEmptiesAndFailsAfterFifteenSeconds) {
  auto connection = Make();
  connection->Resend(false);
  connection->Update(0.02f);  // delivers ResendStart, finds the cache empty
  connection->Update(0.02f);
  EXPECT_EQ(listener.states, (std::vector<NetState>{NetState::ResendStart, NetState::ResendSuccess}));

  SpObject arg = Hello("never answered");
  connection->Send("sayhello", &arg);
  listener.states.clear();
  connection->Resend(false);
  // 14.9 s is still below RESEND_TIMEOUT. The next 0.1 brings the counter to 15, which is enough
  // to fail, whereas a connect has to exceed its limit. One more frame then delivers the queued
  // ResendFail.
  connection->Update(14.9f);
  EXPECT_EQ(connection->curNetState(), NetState::ResendStart);
  connection->Update(0.1f);
  connection->Update(0.02f);
  EXPECT_EQ(listener.states, (std::vector<NetState>{NetState::ResendStart, NetState::ResendFail}));
  EXPECT_EQ(log.Count(LogType::Log, "resend failed"), 1u);
  EXPECT_EQ(connection->getCachPacksLen(), 1) << "the cache survives a failed resend";
}

TEST_F(RemoteConnectionTest, StateChangesReachListenersOneAFrameEvenWhenOneThrows) {
  RemoteConnection connection(clock.Make());
  struct Thrower : INetStateListener {
    void OnNetStateChanged(NetState, const NetStateValue&) override { throw std::runtime_error("listener broke"); }
  } thrower;
  RecordingListener reentrant;
  // Adds a state from inside a callback. It joins the end of the list, behind the Disconnect
  // already waiting, and so is heard third.
  reentrant.onState = [&](NetState state) {
    if (state == NetState::Error) connection.AddNetState(NetState::ConnectFail);
  };
  // The thrower first: the listeners after it still hear every state.
  connection.AddNetStateListener(&thrower);
  connection.AddNetStateListener(&reentrant);
  connection.AddNetStateListener(&listener);
  connection.AddNetState(NetState::Error);
  connection.AddNetState(NetState::Disconnect);
  connection.Update(0.02f);
  EXPECT_EQ(listener.states, (std::vector<NetState>{NetState::Error}));
  // Two states are left for three frames; the spare frame shows that nothing is delivered twice.
  for (int frame = 0; frame < 3; ++frame) connection.Update(0.02f);
  EXPECT_EQ(listener.states, (std::vector<NetState>{NetState::Error, NetState::Disconnect, NetState::ConnectFail}));
  EXPECT_EQ(reentrant.states, listener.states);
  EXPECT_EQ(log.Count(LogType::Error, "OnNetStateChanged error: listener broke"), 3u);
}

// The state reads Disconnect straight after Close, with no Update in between, and the socket's log
// line is absent because there was none to close.
TEST_F(RemoteConnectionTest, CloseWithoutASocketOnlyChangesTheState) {
  auto connection = Make();
  connection->AddNetState(NetState::Error);
  connection->Close();
  EXPECT_EQ(connection->curNetState(), NetState::Disconnect);
  EXPECT_EQ(log.Count(LogType::Log, "close socket"), 0u);
}

TEST_F(RemoteConnectionTest, RequestsWithoutAPackageAreDroppedAndReportedOncePerName) {
  LoopbackPeer peer;
  auto connection = Make();
  ConnectTo(*connection, peer.Port());
  const uint32_t sentBefore = RemoteConnection::sendCount();
  // The built-in schema yields no package for this name, while the sample schema used by the
  // heartbeat tests does. The request therefore leaves neither a cache entry nor a session lookup
  // behind.
  connection->Send("heartbeat", nullptr);
  connection->Send("heartbeat", nullptr);
  connection->Send("no_such_protocol", nullptr);
  EXPECT_EQ(connection->curSession(), 3) << "each still consumes a session";
  EXPECT_EQ(connection->getCachPacksLen(), 0);
  EXPECT_EQ(RemoteConnection::sendCount(), sentBefore);
  EXPECT_FALSE(NetworkManager::GetProtoBySession(1).has_value());
  auto errors = log.Of(LogType::Error);
  // At most one, not exactly one: the once-per-name report is static, so an earlier test in the
  // same process may already have used it up for a name.
  for (const char* name : {" heartbeat ", " no_such_protocol "}) {
    EXPECT_LE(std::count_if(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(name) != std::string::npos; }), 1) << name;
  }
}

// 70000 characters cannot fit a 65535-byte payload. The request is also taken out of the cache,
// since a resend would meet the same limit again, and the socket stays usable.
TEST_F(RemoteConnectionTest, PayloadsBeyondTheLengthFieldAreRefused) {
  LoopbackPeer peer;
  auto connection = Make();
  ConnectTo(*connection, peer.Port());
  std::string big(70000, 'a');
  SpObject arg = Hello(big);
  connection->Send("sayhello", &arg);
  EXPECT_EQ(connection->getCachPacksLen(), 0);
  EXPECT_TRUE(log.Contains(LogType::Warning, "send error, protoName:sayhello, session:1, exp:payload of "));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(peer.Received(0).empty());
  EXPECT_TRUE(connection->isConnect());
}

TEST_F(RemoteConnectionTest, OversizeFrameClosesTheSocketAndRaisesError) {
  LoopbackPeer peer;
  auto connection = Make();
  ConnectTo(*connection, peer.Port());
  // The length bytes 1F FF announce 8191 bytes but only 598 follow, so the frame never completes:
  // the rejection must come from the length alone.
  std::vector<uint8_t> oversize{0x1F, 0xFF};
  oversize.resize(600, 0x11);
  peer.Write(oversize);
  ASSERT_TRUE(StepUntil(*connection, [&] { return Count(NetState::Error) == 1; }));
  EXPECT_EQ(log.Count(LogType::Error, "out of size!!!!!recv data size:8191"), 1u);
  ASSERT_TRUE(listener.params.back().has_value());
  EXPECT_TRUE(listener.params.back()->starts_with("NetSocket.recvCallback, exp: ")) << *listener.params.back();
  EXPECT_FALSE(connection->isConnect());
}

TEST_F(RemoteConnectionTest, PeerClosingEndsReceivingQuietly) {
  LoopbackPeer peer;
  auto connection = Make();
  ConnectTo(*connection, peer.Port());
  peer.CloseClient();
  // No timer is fired here, so the heartbeat cannot add a Disconnect of its own; the end of the
  // stream by itself must raise neither Error nor Disconnect.
  for (int frame = 0; frame < 30; ++frame) {
    connection->Update(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  EXPECT_EQ(listener.states, (std::vector<NetState>{NetState::ConnectStart, NetState::ConnectSuccess}));
}

TEST_F(RemoteConnectionTest, HeartbeatSendsEveryFifteenSecondsAndDisconnectsAfterFortyOfSilence) {
  LoopbackPeer peer;
  ServerCodec server(SampleSchema("game_c2s.sproto"), SampleSchema("game_s2c.sproto"));
  auto connection = Make(true);
  ConnectTo(*connection, peer.Port());
  ASSERT_EQ(clock.timers.Count(), 1u);
  EXPECT_EQ(clock.timers.At(0).dueMs, 1);
  EXPECT_EQ(clock.timers.At(0).periodMs, 5000);

  // Tick k comes 5 (k - 1) seconds after the connect; the peer stays silent throughout.
  std::vector<int> sentAt;
  std::vector<uint8_t> wire;
  // The ticks fall at 0, 5, up to 40 s after the connect. Every third one sends, at 10, 25 and 40
  // s. Tick 8 sees 35 s of silence and tick 9 sees 40 s, so the last tick both sends and
  // disconnects.
  for (int tick = 1; tick <= 9; ++tick) {
    if (tick > 1) clock.Advance(5);
    clock.timers.Fire(0);
    connection->Update(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Read after each tick, so that a heartbeat is credited to the tick that sent it.
    for (const SpRpcResult& r : server.Requests(peer.Received(0))) {
      if (r.Protocol->Name == "heartbeat") sentAt.push_back(tick);
    }
    if (tick == 8) {
      EXPECT_EQ(Count(NetState::Disconnect), 0u) << "35 s of silence is within the limit";
    }
  }
  connection->Update(0.02f);
  EXPECT_EQ(sentAt, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(Count(NetState::Disconnect), 1u) << "40 s of silence";
  EXPECT_EQ(clock.timers.LiveCount(), 0u);
  EXPECT_EQ(log.Count(LogType::Log, "disconnect."), 1u);
  EXPECT_FALSE(connection->isConnect());
}

TEST_F(RemoteConnectionTest, CloseWakesAHeartbeatTickBlockedInItsSend) {
  DeafListener deaf;
  auto connection = Make(true);  // the sample schema encodes "heartbeat"
  ConnectTo(*connection, deaf.Port());
  // Fill the socket's buffers behind the connection's back, so the tick's send blocks.
  const std::string connectLine = log.Of(LogType::Log).at(0);
  // The connect log line ends with the socket's descriptor; the 8 skips the length of "handle: ".
  const int handle = std::stoi(connectLine.substr(connectLine.rfind("handle: ") + 8));
  const std::vector<uint8_t> filler(16384, 0);
  // Non-blocking writes go on until the kernel takes no more, which happens because the other end
  // does not read. MSG_NOSIGNAL turns a broken pipe into an error return instead of a signal that
  // would end the process.
  while (::send(handle, filler.data(), filler.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
  }
  clock.timers.Fire(0);
  clock.timers.Fire(0);  // the third tick sends

  using Clock = std::chrono::steady_clock;
  std::atomic<bool> returned{false};
  std::atomic<Clock::rep> returnedAt{0};
  // A separate thread stands in for the timer thread. Its blocked send holds m_locker, so Close
  // must reach the socket without that lock or it would wait for the send to end.
  std::thread tick([&] {
    clock.timers.Fire(0);
    returnedAt = Clock::now().time_since_epoch().count();
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(returned) << "the tick's send did not block";
  const Clock::time_point closeAt = Clock::now();
  connection->Close();
  const Clock::duration closeTook = Clock::now() - closeAt;
  tick.join();
  // Woken by the close, not by the send's own 500 ms deadline (400 ms after the close).
  EXPECT_LT(closeTook, std::chrono::milliseconds(300));
  // The tick stored its return time as a bare clock count because that fits an atomic; here it is
  // turned back into a time point and compared with the moment of the close.
  EXPECT_LT(Clock::time_point(Clock::duration(returnedAt.load())) - closeAt, std::chrono::milliseconds(300));
  EXPECT_FALSE(log.Contains(LogType::Warning, "send error")) << "a send ended by a close is quiet";
  EXPECT_FALSE(log.Contains(LogType::Warning, "NetSocket.close")) << "a connected socket shuts down cleanly";

  // The old connection's tick, already on its way, leaves the new connection alone.
  LoopbackPeer peer;
  ConnectTo(*connection, peer.Port());
  const size_t heard = listener.states.size();
  // 100 s is far beyond the 40 s limit, so the old timer's tick would disconnect the new socket if
  // it were not tied to its own generation.
  clock.Advance(100);
  clock.timers.FireAnyway(0);
  for (int frame = 0; frame < 5; ++frame) connection->Update(0.02f);
  EXPECT_EQ(listener.states.size(), heard);
  EXPECT_TRUE(connection->isConnect());
}

TEST_F(RemoteConnectionTest, ReceivedBytesKeepTheConnectionAlive) {
  LoopbackPeer peer;
  ServerCodec server(c2s::sproto, s2c::sproto);
  auto connection = Make();
  ConnectTo(*connection, peer.Port());
  // Data arrives at tick 6 (25 s) and tick 12 (55 s), so the longest silence a tick sees is 25 s,
  // at tick 11. Without the first push, tick 9 would have reached 40 s. No Update runs inside the
  // loop, so arrival alone counts, not dispatch.
  for (int tick = 1; tick <= 12; ++tick) {
    if (tick > 1) clock.Advance(5);
    if (tick % 6 == 0) {
      peer.Write(server.Push("heartbeat"));
      // The network thread must record the arrival before the tick measures the silence.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    clock.timers.Fire(0);
  }
  connection->Update(0.02f);
  EXPECT_EQ(Count(NetState::Disconnect), 0u);
  EXPECT_TRUE(connection->isConnect());
}

TEST_F(RemoteConnectionTest, ATickOfAnEarlierConnectionTouchesNothing) {
  LoopbackPeer first;
  auto connection = Make();
  ConnectTo(*connection, first.Port());
  LoopbackPeer second;
  ConnectTo(*connection, second.Port());
  ASSERT_EQ(clock.timers.Count(), 2u);
  clock.Advance(100);
  clock.timers.FireAnyway(0);  // already on its way when the first connection closed
  connection->Update(0.02f);
  EXPECT_EQ(Count(NetState::Disconnect), 0u);
  EXPECT_TRUE(connection->isConnect());
  // The same 100 s of silence, seen by the current connection's timer, does disconnect. This
  // proves that the first tick was ignored for its age and not for lack of silence.
  clock.timers.Fire(1);
  connection->Update(0.02f);
  EXPECT_EQ(Count(NetState::Disconnect), 1u);
}

TEST(HeartbeatTest, ElapsedSecondsTruncateTowardsZero) {
  // One tick short of 40 s still counts as 39, so the silence limit is not reached early. A clock
  // that steps back by less than a second gives 0 and not -1.
  struct Case {
    int64_t from, to, seconds;
  } cases[] = {
    {0, 0, 0},
    {0, 39 * engine::TICKS_PER_SECOND + engine::TICKS_PER_SECOND - 1, 39},
    {0, 40 * engine::TICKS_PER_SECOND, 40},
    {100 * engine::TICKS_PER_SECOND, 99 * engine::TICKS_PER_SECOND + 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Heartbeat::getElapsedByTick(c.from, c.to), c.seconds) << c.from << " " << c.to;
}

TEST_F(RemoteConnectionTest, InitializeReportsBadSchemasAndAMissingCallback) {
  RemoteConnection connection(clock.Make());
  // The schemas are valid here, so the null callback alone causes the failure. The same object is
  // then initialized again, showing that a failed attempt does not prevent a later good one.
  EXPECT_FALSE(connection.Initialize(s2c::sproto, c2s::sproto, "package", nullptr, false));
  EXPECT_TRUE(log.Contains(LogType::Error, "onRecvdataFunc == null"));
  EXPECT_FALSE(connection.Initialize("broken {", c2s::sproto, "package", [](const SpRpcResult&) {}, false));
  EXPECT_FALSE(connection.Initialize(s2c::sproto, c2s::sproto, "nosuchheader", [](const SpRpcResult&) {}, false));
  EXPECT_TRUE(connection.Initialize(s2c::sproto, c2s::sproto, "package", [](const SpRpcResult&) {}, true));
  EXPECT_NE(connection.encrypt(), nullptr);
  // Turning encryption off also drops the object that Initialize created, so a pointer taken from
  // encrypt() earlier must not be kept across this call.
  connection.setEnableCrypt(false);
  EXPECT_EQ(connection.encrypt(), nullptr);
}

}  // namespace
