/*
 * Runs ClientNet against a loopback peer, from the send through the wire to the callbacks, and
 * covers the script's tag claims, raw sends and ByteBuffer besides. The fixture builds a client on
 * a stepped clock; cases connect it, read its requests at the peer with the server's codec, write
 * answers back and step engine frames until the callbacks have filled responses. Frames are needed
 * because Update drives the connection.
 */
#include "framework/net/client_net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/atomic_file.h"
#include "framework/net/net_test_util.h"
#include "framework/net/network_manager.h"
#include "framework/net/sproto/sproto_builtin.h"

namespace {

using engine::LogType;

class ClientNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    NetworkManager::ResetTables();
    client = ClientNet::instance();
    // UseClock replaces the connection, so it has to come before Init sets that connection up and
    // before the listener is added to it.
    client->UseClock(clock.Make());
    client->Init();
    client->AddNetStateListener(&listener);
    // Entries read "sayhello one" for a response and "push heartbeat" for a push, in order of
    // arrival.
    hello = ProtocolCallback::Keyed(this, 1, [this](const std::string& name, const SpObject* arg) {
      responses.push_back(name + " " + SpObject::AsString(arg, "msg", "", false));
    });
    push = ProtocolCallback::Keyed(this, 2, [this](const std::string& name, const SpObject*) { responses.push_back("push " + name); });
    ProtocolProcessor::AddCallback(SpRpcOp::Request, "heartbeat", push);
  }
  // Runs while the listener, which the connection was given by pointer, is still alive.
  void TearDown() override { engine::Engine::Reset(); }

  // Frames at 60 per second until done() or 5 s of real time.
  bool FramesUntil(const std::function<bool()>& done) {
    // Real time only bounds the wait; the engine's own time advances 1/60 s per turn, and the
    // short sleep leaves room for the socket traffic.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine::Engine::Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void ConnectTo(LoopbackPeer& peer) {
    // False here is no failure: the connection completes over later frames, which is what the next
    // line waits for.
    EXPECT_FALSE(client->Connect("127.0.0.1", peer.Port(), false));
    ASSERT_TRUE(FramesUntil([&] { return client->isConnect(); }));
  }
  // Reads the client's requests at the peer until n have come.
  std::vector<SpRpcResult> Requests(LoopbackPeer& peer, size_t n) {
    std::vector<SpRpcResult> all;
    // Gives up after 100 tries, so a request that never comes shows as a short list and not as a
    // hang; callers check the size.
    for (int tries = 0; all.size() < n && tries < 100; ++tries) {
      auto more = server.Requests(peer.Received(1));
      all.insert(all.end(), more.begin(), more.end());
      if (all.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return all;
  }
  std::vector<uint8_t> Answer(int session, const std::string& msg) {
    SpObject answer;
    answer.Insert("error_code", SpObject(0));
    answer.Insert("msg", SpObject(msg));
    return server.Response(session, &answer);
  }

  NetLogCapture log;
  SteppedClock clock;
  ClientNet* client = nullptr;
  RecordingListener listener;
  // The reverse of the order ClientNet::Init takes, as the server reads what the client writes.
  ServerCodec server{c2s::sproto, s2c::sproto};
  ProtocolCallback hello;
  ProtocolCallback push;
  std::vector<std::string> responses;
};

// States cross to the script as numbers; its enum must give each the same name.
TEST(NetStateTest, NumbersMatchTheScriptsEnum) {
  const auto source = engine::ReadWholeFile(std::string(MANAGED_SOURCE_DIR) + "/ClientNet.cs");
  ASSERT_TRUE(source) << source.Error();
  const size_t begin = source->find("enum NetState");
  ASSERT_NE(begin, std::string::npos);
  const std::string block = source->substr(begin, source->find('}', begin) - begin);
  // Matches entries such as "Name = 3," with the name and the number as its two groups; the comma
  // is required.
  const std::regex entry(R"((\w+) = (\d+),)");
  int seen = 0;
  for (auto it = std::sregex_iterator(block.begin(), block.end(), entry); it != std::sregex_iterator(); ++it, ++seen)
    EXPECT_STREQ(NetStateName(static_cast<NetState>(std::stoi((*it)[2].str()))), (*it)[1].str().c_str());
  // Fails when the pattern stops matching or an entry is added or dropped; without it an empty
  // match would pass.
  EXPECT_EQ(seen, 8);
}

TEST_F(ClientNetTest, ASecondComponentDoesNotReplaceTheFirst) {
  ClientNet* second = engine::SceneObject::Create("another")->AddComponent<ClientNet>();
  EXPECT_EQ(log.Count(LogType::Error, "clientNet ctor error."), 1u);
  EXPECT_EQ(ClientNet::instance(), client);
  EXPECT_NE(second, client);
  EXPECT_EQ(client->GetSceneObject()->Name(), "ClientNet");
}

TEST_F(ClientNetTest, ACallbackHearsEveryLaterResponseAndPushesArriveWhilePaused) {
  LoopbackPeer peer;
  ConnectTo(peer);
  SpObject arg;
  arg.Insert("what", SpObject("a"));
  client->Send("sayhello", &arg, hello);
  // Sent without a callback, yet hello hears the answer, because callbacks are kept by protocol
  // name and not by session.
  client->Send("sayhello", &arg);
  auto requests = Requests(peer, 2);
  ASSERT_EQ(requests.size(), 2u);
  engine::Time::SetTimeScale(0);  // a paused game still talks
  peer.Write(Answer(requests[0].Session, "one"));
  peer.Write(Answer(requests[1].Session, "two"));
  peer.Write(server.Push("heartbeat"));
  ASSERT_TRUE(FramesUntil([&] { return responses.size() == 3; }));
  EXPECT_EQ(responses, (std::vector<std::string>{"sayhello one", "sayhello two", "push heartbeat"}));
  EXPECT_FALSE(client->checkIfHasCachePacks());
}

TEST_F(ClientNetTest, AStalledFrameCountsAsTheEnginesLongestFrame) {
  FullListener full;
  (void)client->Connect("127.0.0.1", full.Port(), false);
  // Each 10 s step counts as 1/3 s: 29 of them make about 9.67 s and the attempt is still pending,
  // 31 make about 10.33 s and it has failed. Counted in full, 29 steps would have been 290 s.
  for (int frame = 0; frame < 29; ++frame) engine::Engine::Step(10.0);  // 1/3 s each
  EXPECT_EQ(client->connection().curNetState(), NetState::ConnectStart);
  engine::Engine::Step(10.0);
  engine::Engine::Step(10.0);
  EXPECT_EQ(client->connection().curNetState(), NetState::ConnectFail);
}

TEST_F(ClientNetTest, ClaimedTagsBypassTheCallbacks) {
  LoopbackPeer peer;
  ConnectTo(peer);
  SpObject arg;
  arg.Insert("what", SpObject("claimed"));

  NetworkManager::AddLuaProcessC2S(1, 2);  // "sayhello" responses: the script's
  NetworkManager::AddLuaProcessS2C(1, 3);  // "heartbeat" pushes: the script's
  client->Send("sayhello", &arg, hello);
  auto first = Requests(peer, 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(NetworkManager::GetProtoBySession(first[0].Session), "sayhello");
  peer.Write(Answer(first[0].Session, "claimed"));
  peer.Write(server.Push("heartbeat"));
  ASSERT_TRUE(FramesUntil([&] { return !client->checkIfHasCachePacks(); }));
  for (int i = 0; i < 10; ++i) engine::Engine::Step(1.0 / 60);
  EXPECT_TRUE(responses.empty());
  EXPECT_FALSE(NetworkManager::GetProtoBySession(first[0].Session).has_value());

  // A flag of 1 leaves the tag to the framework.
  NetworkManager::RemoveLuaProcessC2S(1);
  // The old claim had to go first, since a tag already in the table keeps its first flag.
  NetworkManager::AddLuaProcessC2S(1, 1);
  // No callback is passed; hello is still registered from the first send.
  client->Send("sayhello", &arg);
  auto second = Requests(peer, 1);
  ASSERT_EQ(second.size(), 1u);
  peer.Write(Answer(second[0].Session, "framework"));
  ASSERT_TRUE(FramesUntil([&] { return responses.size() == 1; }));
  EXPECT_EQ(responses[0], "sayhello framework");
}

TEST_F(ClientNetTest, ATagIsClaimedOnce) {
  NetworkManager::AddLuaProcessS2C(5, 2);
  NetworkManager::AddLuaProcessS2C(5, 0);
  EXPECT_EQ(log.Count(LogType::Error, "NetworkManager AddLuaProcess repeate tag 5"), 1u);
  EXPECT_EQ(NetworkManager::s2cTable().at(5), 2);
  NetworkManager::AddLuaProcessC2S(5, 1);
  EXPECT_EQ(log.Count(LogType::Error, "NetworkManager AddLuaProcess repeate tag 5"), 1u) << "the tables are separate";
}

TEST_F(ClientNetTest, SendDataWritesTheWholeArrayWhateverLengthSays) {
  LoopbackPeer peer;
  ConnectTo(peer);
  auto array = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ByteBuffer buffer(array, 4);
  NetworkManager::SendData("raw", 0, 0, buffer);
  std::vector<uint8_t> wire = peer.Received(12);
  // Two length bytes, high byte first, then the payload: 0x00 0x0A is 10, the array's size and not
  // the 4 of Length.
  EXPECT_EQ(wire, (std::vector<uint8_t>{0x00, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_FALSE(NetworkManager::GetProtoBySession(0).has_value()) << "session 0 expects no answer";
}

TEST_F(ClientNetTest, RawRequestsGetTheirResponsesAndRecordTheirSession) {
  LoopbackPeer peer;
  ConnectTo(peer);
  // The raw Send overload takes no callback, so this one is registered directly.
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", hello);
  // A codec of the test's own, with s2c to receive and c2s to send, encodes the request that the
  // client then passes on as plain bytes.
  auto rpc = SpRpc::Create(SpTypeManager::Import(s2c::sproto).manager, "package");
  rpc->Attach(SpTypeManager::Import(c2s::sproto).manager);
  SpObject arg;
  arg.Insert("what", SpObject("raw"));
  const int session = NetworkManager::GetNextSession();
  auto payload = rpc->Request("sayhello", &arg, session);
  auto content = payload->Content();
  client->Send("sayhello", content, static_cast<int>(content.size()), session, 1);
  EXPECT_EQ(NetworkManager::GetProtoBySession(session), "sayhello");
  auto requests = Requests(peer, 1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Session, session);
  peer.Write(Answer(session, "raw back"));
  ASSERT_TRUE(FramesUntil([&] { return responses.size() == 1; }));
  EXPECT_EQ(responses[0], "sayhello raw back");

  // Two sends under one session with no answer in between: the second is reported as a warning
  // rather than thrown.
  client->Send("sayhello", content, static_cast<int>(content.size()), session, 1);
  client->Send("sayhello", content, static_cast<int>(content.size()), session, 1);
  EXPECT_TRUE(log.Contains(LogType::Warning, "Send error, protoName:sayhello, exp:session " + std::to_string(session) + " is already in flight"));
}

TEST_F(ClientNetTest, ByteBufferKeepsItsArrayAndRefusesBadNativeMemory) {
  auto array = std::make_shared<std::vector<uint8_t>>(3, 7);
  // a and b share one array under different lengths, so they compare equal and hash alike; copy
  // owns a separate array of the same bytes.
  ByteBuffer a(array), b(array, 1), copy(array->data(), 3);
  EXPECT_EQ(a.Length, 3);
  EXPECT_EQ(b.Length, 1);
  EXPECT_TRUE(a == b) << "the same array object";
  EXPECT_FALSE(a == copy) << "equal bytes, another array";
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_TRUE(ByteBuffer(ByteBuffer::Array()) == nullptr);
  EXPECT_EQ(ByteBuffer(ByteBuffer::Array()).Hash(), 0u);
  EXPECT_THROW(ByteBuffer(nullptr, 4), std::invalid_argument);
  EXPECT_THROW(ByteBuffer(array->data(), -1), std::invalid_argument);
}

TEST_F(ClientNetTest, ADestroyedClientNetMakesWayForANewOne) {
  NetworkManager* manager = NetworkManager::GetInstance();
  manager->OnDestroy();
  EXPECT_EQ(log.Count(LogType::Log, "~NetworkManager was destroy"), 1u);

  // Destroying the client clears the recorded instance, so instance() builds a new one without
  // tripping the duplicate check in Awake.
  engine::DestroyImmediate(client->GetSceneObject());
  ClientNet* next = ClientNet::instance();
  EXPECT_NE(next, nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "clientNet ctor error."), 0u);
  EXPECT_NE(next->GetSceneObject(), nullptr);
  EXPECT_EQ(NetworkManager::GetInstance(), manager);
}

}  // namespace
