#include "framework/net/sproto/sp_rpc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "framework/net/sproto/sp_log_capture.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sproto_builtin.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ArgType = SpObject::ArgType;

namespace {

std::shared_ptr<const SpTypeManager> Parse(std::string_view text) {
  SpImportResult imported = SpTypeManager::Import(text);
  EXPECT_TRUE(imported) << imported.error;
  return imported.manager;
}

// The server's view: its outgoing schema is our host schema, and the other way round.
const char SERVER_S2C_WITH_ECHO[] =
    ".package { type 0 : integer  session 1 : integer }\n"
    "heartbeat 1 {}\n"
    "echo 2 { request { text 0 : string } response { text 0 : string } }\n";

class SpRpcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_host = Parse(SERVER_S2C_WITH_ECHO);
    m_rpc = SpRpc::Create(m_host, "package");
    ASSERT_NE(m_rpc, nullptr);
    ASSERT_TRUE(m_rpc->Attach(c2s::sproto));
  }

  // Unpacks a package and decodes its header with the built-in header type.
  static SpObject Header(const SpStream& packed, std::vector<uint8_t>* rest = nullptr) {
    std::vector<uint8_t> unpacked;
    EXPECT_TRUE(SpPacker::Unpack(packed.Content(), unpacked).ok);
    auto schema = Parse(c2s::sproto);
    SpObject header;
    SpDecodeResult result = SpCodec::DecodeFrom(*schema->GetType("package"), unpacked, header);
    EXPECT_TRUE(result.ok) << result.error;
    if (rest) rest->assign(unpacked.begin() + static_cast<std::ptrdiff_t>(result.used), unpacked.end());
    return header;
  }

  // A packed package as the server would send it.
  static SpStream ServerPackage(const SpObject& header, const SpType* bodyType = nullptr, const SpObject* body = nullptr) {
    auto schema = Parse(c2s::sproto);
    std::vector<uint8_t> raw;
    EXPECT_TRUE(SpCodec::EncodeAppend(*schema->GetType("package"), header, raw).ok);
    if (bodyType) {
      EXPECT_TRUE(SpCodec::EncodeAppend(*bodyType, *body, raw).ok);
    }
    std::vector<uint8_t> packed;
    SpPacker::Pack(raw, packed);
    int size = static_cast<int>(packed.size());
    return SpStream(std::move(packed), 0, size, size);
  }

  const SpType* C2sType(const char* name) { return m_rpc->AttachTypeManager()->GetType(name); }

  // A packed "sayhello" request: its header is {type 1, session} and its body decodes to body.
  void ExpectSayHello(const SpStream& packed, int session, const SpObject& body) {
    std::vector<uint8_t> rest;
    EXPECT_EQ(Header(packed, &rest), SpObject(ArgType::Table, {"type", 1, "session", session}));
    SpObject decoded;
    ASSERT_TRUE(SpCodec::DecodeFrom(*C2sType("sayhello.request"), rest, decoded).ok);
    EXPECT_EQ(decoded, body);
  }

  std::shared_ptr<const SpTypeManager> m_host;
  std::unique_ptr<SpRpc> m_rpc;
};

TEST_F(SpRpcTest, CreateNeedsAManagerWithTheHeaderType) {
  EXPECT_EQ(SpRpc::Create(nullptr, "package"), nullptr);
  EXPECT_EQ(SpRpc::Create(m_host, "head"), nullptr);
  SpLogCapture log;
  EXPECT_FALSE(m_rpc->Attach(".broken {"));
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("sproto schema: line 1")));
}

TEST_F(SpRpcTest, RequestHeaderCarriesTypeAndSessionUnlessZero) {
  SpObject hello(ArgType::Table, {"what", "hi, i am c#"});
  std::unique_ptr<SpStream> withSession = m_rpc->Request("sayhello", &hello, 3);
  ASSERT_NE(withSession, nullptr);
  ExpectSayHello(*withSession, 3, hello);
  EXPECT_EQ(m_rpc->PendingSessionCount(), 1u);

  std::unique_ptr<SpStream> noSession = m_rpc->Request("sayhello", &hello, 0);
  ASSERT_NE(noSession, nullptr);
  EXPECT_EQ(Header(*noSession), SpObject(ArgType::Table, {"type", 1}));
  EXPECT_EQ(m_rpc->PendingSessionCount(), 1u);

  // Into a caller's stream, after what it already holds (the frame's length bytes).
  SpStream frame(16);
  frame.Write(int16_t{0});
  ASSERT_TRUE(m_rpc->Request("sayhello", &hello, 4, frame));
  EXPECT_EQ(frame.Content().size(), withSession->Content().size() + 2);

  SpLogCapture log;
  EXPECT_EQ(m_rpc->Request("heartbeat", nullptr, 5), nullptr);
  EXPECT_EQ(m_rpc->Request("sayhello", nullptr, 0)->Content().size(), 3u);  // header only: 05 01 04
  SpObject wrong(ArgType::Table, {"what", 5});
  EXPECT_EQ(m_rpc->Request("sayhello", &wrong, 6), nullptr);
  EXPECT_THAT(log.Errors(), ElementsAre("sproto encode: unknown protocol heartbeat",
                                        HasSubstr("sproto encode sayhello: type 'sayhello.request' field 'what': expected a string")));
  EXPECT_EQ(m_rpc->PendingSessionCount(), 2u);  // 3 and 4; failures record nothing
}

TEST_F(SpRpcTest, LargeRequestIsEncodedWholeIntoALargerStream) {
  SpObject big(ArgType::Table, {"what", std::string(5000, 'w')});
  std::unique_ptr<SpStream> unpacked = m_rpc->EncodeRequest("sayhello", &big, 9);
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(unpacked->Length() % 8, 0);
  SpObject header, body;
  SpDecodeResult head = SpCodec::DecodeFrom(*m_host->GetType("package"), unpacked->Content(), header);
  ASSERT_TRUE(head.ok);
  EXPECT_EQ(header, SpObject(ArgType::Table, {"type", 1, "session", 9}));
  ASSERT_TRUE(SpCodec::DecodeFrom(*C2sType("sayhello.request"), unpacked->Content().subspan(head.used), body).ok);
  EXPECT_EQ(body, big);

  SpLogCapture log;
  SpObject tooBig(ArgType::Table, {"what", std::string(SpCodec::MAX_SIZE + 1, 'w')});
  EXPECT_EQ(m_rpc->EncodeRequest("sayhello", &tooBig, 10), nullptr);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("exceed 1000000")));
}

TEST_F(SpRpcTest, ResponsesDecodeWithTheProtocolOfTheClientsRequest) {
  SpObject hello(ArgType::Table, {"what", "hi"});
  ASSERT_NE(m_rpc->Request("sayhello", &hello, 5), nullptr);
  SpObject answer(ArgType::Table, {"error_code", 0, "msg", "welcome"});
  std::optional<SpRpcResult> result = m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"session", 5}), C2sType("sayhello.response"), &answer));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->Op, SpRpcOp::Response);
  EXPECT_EQ(result->Session, 5);
  EXPECT_EQ(result->Protocol->Name, "sayhello");
  ASSERT_TRUE(result->Arg.has_value());
  EXPECT_EQ(SpObject::AsString(&*result->Arg, "msg", "", false), "welcome");
  EXPECT_EQ(SpObject::AsInt(&*result->Arg, "error_code", -1, false), 0);
  EXPECT_FALSE(result->bProcess);
  EXPECT_EQ(m_rpc->PendingSessionCount(), 0u);

  // A second answer to the same session is unknown now.
  SpLogCapture log;
  EXPECT_FALSE(m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"session", 5}), C2sType("sayhello.response"), &answer)));
  EXPECT_FALSE(m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"session", 77}))));
  EXPECT_THAT(log.Errors(), ElementsAre("not contain session: 5", "not contain session: 77"));
}

TEST_F(SpRpcTest, ServerRequestReusingASessionLeavesTheClientsPendingRequestAlone) {
  SpObject hello(ArgType::Table, {"what", "hi"});
  ASSERT_NE(m_rpc->Request("sayhello", &hello, 7), nullptr);

  SpObject echo(ArgType::Table, {"text", "ping"});
  std::optional<SpRpcResult> request =
      m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"type", 2, "session", 7}), m_host->GetType("echo.request"), &echo));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->Op, SpRpcOp::Request);
  EXPECT_EQ(request->Protocol->Name, "echo");
  EXPECT_EQ(*request->Arg, echo);
  EXPECT_EQ(m_rpc->ServerSessionCount(), 1u);

  SpObject answer(ArgType::Table, {"error_code", 404, "msg", "not found"});
  std::optional<SpRpcResult> response =
      m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"session", 7}), C2sType("sayhello.response"), &answer));
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->Protocol->Name, "sayhello");
  EXPECT_EQ(*response->Arg, answer);

  // The answer to the server goes out with the server protocol's response type.
  SpObject reply(ArgType::Table, {"text", "pong"});
  std::unique_ptr<SpStream> out = m_rpc->Response(7, &reply);
  ASSERT_NE(out, nullptr);
  std::vector<uint8_t> body;
  EXPECT_EQ(Header(*out, &body), SpObject(ArgType::Table, {"session", 7}));
  SpObject decoded;
  ASSERT_TRUE(SpCodec::DecodeFrom(*m_host->GetType("echo.response"), body, decoded).ok);
  EXPECT_EQ(decoded, reply);
  EXPECT_EQ(m_rpc->ServerSessionCount(), 0u);
  SpLogCapture log;
  EXPECT_EQ(m_rpc->Response(7, &reply), nullptr);
  EXPECT_THAT(log.Errors(), ElementsAre("not contain session: 7"));
}

TEST_F(SpRpcTest, UnansweredServerRequestsAreBounded) {
  for (int session = 1; session <= static_cast<int>(SpRpc::MAX_SERVER_SESSIONS) + 10; ++session) {
    ASSERT_TRUE(m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"type", 1, "session", session}))));
  }
  EXPECT_EQ(m_rpc->ServerSessionCount(), SpRpc::MAX_SERVER_SESSIONS);
  SpLogCapture log;
  EXPECT_EQ(m_rpc->Response(1, nullptr), nullptr);  // the oldest went first
  EXPECT_NE(m_rpc->Response(1034, nullptr), nullptr);
}

TEST_F(SpRpcTest, UnknownRequestTagIsLoggedAndDropped) {
  SpLogCapture log;
  EXPECT_FALSE(m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"type", 9, "session", 1}))));
  EXPECT_FALSE(m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"type", int64_t{1} << 40}))));
  EXPECT_THAT(log.Errors(), ElementsAre("not find sproto message id, 9", "not find sproto message id, 1099511627776"));
  EXPECT_EQ(m_rpc->ServerSessionCount(), 0u);

  std::optional<SpRpcResult> heartbeat = m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"type", 1})));
  ASSERT_TRUE(heartbeat.has_value());
  EXPECT_EQ(heartbeat->Protocol->Name, "heartbeat");
  EXPECT_FALSE(heartbeat->Arg.has_value());
}

TEST_F(SpRpcTest, HooksLetTheScriptClaimTraffic) {
  std::vector<int> requestTypes;
  m_rpc->SetRequestHook([&](SpStream&, int type) {
    requestTypes.push_back(type);
    return type != 2;
  });
  std::vector<int> responseSessions;
  m_rpc->SetResponseHook([&](SpStream&, const SpProtocol* protocol, int session) {
    responseSessions.push_back(session);
    return !(protocol && protocol->Tag == 1 && session == 11);
  });

  SpObject echo(ArgType::Table, {"text", "x"});
  EXPECT_FALSE(m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"type", 2, "session", 3}), m_host->GetType("echo.request"), &echo)));
  EXPECT_TRUE(m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"type", 1}))).has_value());
  EXPECT_THAT(requestTypes, ElementsAre(2, 1));

  m_rpc->AddSession(11, nullptr, 1);
  m_rpc->AddSession(0, nullptr, 1);
  EXPECT_EQ(m_rpc->PendingSessionCount(), 1u);
  std::optional<SpRpcResult> claimed = m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"session", 11})));
  ASSERT_TRUE(claimed.has_value());
  EXPECT_TRUE(claimed->bProcess);
  EXPECT_FALSE(claimed->Arg.has_value());
  EXPECT_EQ(m_rpc->PendingSessionCount(), 0u);
  EXPECT_THAT(responseSessions, ElementsAre(11));
}

TEST_F(SpRpcTest, GarbagePacketsAreLoggedAndDropped) {
  SpLogCapture log;
  SpObject hello(ArgType::Table, {"what", "hi"});
  ASSERT_NE(m_rpc->Request("sayhello", &hello, 21), nullptr);
  SpObject answer(ArgType::Table, {"msg", "ok"});
  SpStream valid = ServerPackage(SpObject(ArgType::Table, {"session", 21}), C2sType("sayhello.response"), &answer);
  std::vector<uint8_t> bytes(valid.Content().begin(), valid.Content().end());

  auto dispatch = [&](std::vector<uint8_t> packet) {
    int size = static_cast<int>(packet.size());
    return m_rpc->Dispatch(SpStream(std::move(packet), 0, size, size));
  };
  EXPECT_FALSE(dispatch({}));
  EXPECT_FALSE(dispatch({0xff}));
  EXPECT_FALSE(dispatch({0x01, 0x05}));  // header claims 5 slots
  EXPECT_FALSE(dispatch({0x51, 0x02, 0x04, 0x04, 0x01}));  // session beyond the truncated body
  std::mt19937 random(3);
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> packet = bytes;
    packet[random() % packet.size()] = static_cast<uint8_t>(random());
    if (random() % 2) packet.resize(random() % packet.size());
    (void)dispatch(packet);
  }
  EXPECT_GT(log.Errors().size(), 4u);
  // The session survives noise only if no mutated packet happened to answer it.
  EXPECT_LE(m_rpc->PendingSessionCount(), 1u);
}

// A hook that dispatches another package must not disturb the one whose body is still to be
// decoded after the hook returns.
TEST_F(SpRpcTest, AHookMayDispatchAnotherPackage) {
  SpObject hello(ArgType::Table, {"what", "hi"});
  ASSERT_NE(m_rpc->Request("sayhello", &hello, 1), nullptr);
  ASSERT_NE(m_rpc->Request("sayhello", &hello, 2), nullptr);
  SpObject outer(ArgType::Table, {"error_code", 1, "msg", "the outer answer, longer than a word"});
  SpObject inner(ArgType::Table, {"error_code", 2, "msg", "inner"});
  SpStream innerPackage = ServerPackage(SpObject(ArgType::Table, {"session", 2}), C2sType("sayhello.response"), &inner);
  std::optional<SpRpcResult> nested;
  m_rpc->SetResponseHook([&](SpStream&, const SpProtocol*, int session) {
    if (session == 1) nested = m_rpc->Dispatch(innerPackage);
    return true;
  });
  std::optional<SpRpcResult> result =
      m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"session", 1}), C2sType("sayhello.response"), &outer));
  ASSERT_TRUE(result && result->Arg && nested && nested->Arg);
  EXPECT_EQ(*result->Arg, outer);
  EXPECT_EQ(*nested->Arg, inner);
  EXPECT_EQ(m_rpc->PendingSessionCount(), 0u);
}

// Request and Dispatch reuse their buffers: a large package grows them and the next small
// one must still come out whole and alone.
TEST_F(SpRpcTest, LargeAndSmallPackagesInTurn) {
  for (int round = 0; round < 2; ++round) {
    for (const std::string& msg : {std::string(200 * 1024, 'm'), std::string("ok")}) {
      SCOPED_TRACE(msg.size());
      SpObject hello(ArgType::Table, {"what", msg});
      std::unique_ptr<SpStream> request = m_rpc->Request("sayhello", &hello, 8);
      ASSERT_NE(request, nullptr);
      ExpectSayHello(*request, 8, hello);
      SpObject answer(ArgType::Table, {"error_code", round, "msg", msg});
      std::optional<SpRpcResult> result =
          m_rpc->Dispatch(ServerPackage(SpObject(ArgType::Table, {"session", 8}), C2sType("sayhello.response"), &answer));
      ASSERT_TRUE(result && result->Arg);
      EXPECT_EQ(*result->Arg, answer);
    }
  }
}

// One SpRpc on two threads, as the heartbeat thread and the main thread share it: each sends
// its own sessions and dispatches their answers while the other does the same.
TEST_F(SpRpcTest, TwoThreadsRequestAndDispatchOnOneRpc) {
  constexpr int ROUNDS = 400;
  std::vector<SpStream> answers;
  for (int session = 1; session <= 2 * ROUNDS; ++session) {
    SpObject answer(ArgType::Table, {"error_code", session, "msg", "answer " + std::to_string(session)});
    answers.push_back(ServerPackage(SpObject(ArgType::Table, {"session", session}), C2sType("sayhello.response"), &answer));
  }
  auto run = [&](int first, int& failures) {
    SpObject hello(ArgType::Table, {"what", "from thread " + std::to_string(first)});
    SpStream output(SpStream::DEFAULT_SIZE);
    for (int session = first; session <= 2 * ROUNDS; session += 2) {
      output.Reset();
      if (!m_rpc->Request("sayhello", &hello, session, output)) ++failures;
      std::optional<SpRpcResult> result = m_rpc->Dispatch(answers[static_cast<size_t>(session - 1)]);
      if (!result || !result->Arg || SpObject::AsInt(&*result->Arg, "error_code", -1, false) != session ||
          SpObject::AsString(&*result->Arg, "msg", "", false) != "answer " + std::to_string(session)) {
        ++failures;
      }
    }
  };
  int oddFailures = 0, evenFailures = 0;
  std::thread odd(run, 1, std::ref(oddFailures));
  run(2, evenFailures);
  odd.join();
  EXPECT_EQ(oddFailures, 0);
  EXPECT_EQ(evenFailures, 0);
  EXPECT_EQ(m_rpc->PendingSessionCount(), 0u);
}


// A header of only integer type and session is written and read on the wire directly; any
// other header goes through tables. Both must give the codec's bytes and read them back.
TEST(SpRpcHeader, WrittenAndReadLikeTheCodecForEveryHeaderShape) {
  const char* headers[] = {
      ".package { type 0 : integer  session 1 : integer }",
      ".package { session 0 : integer  type 4 : integer }",
      ".package { type 0 : integer  session 1 : integer  ud 2 : string }",
  };
  const int sessions[] = {0, 3, 0x7ffe, 0x7fff, 70000, -1, INT32_MAX};
  for (const char* text : headers) {
    auto host = Parse(std::string(text) + "\nheartbeat 1 {}\n");
    std::unique_ptr<SpRpc> rpc = SpRpc::Create(host, "package");
    ASSERT_TRUE(rpc && rpc->Attach(c2s::sproto));
    const SpType& header = *host->GetType("package");
    for (int session : sessions) {
      SCOPED_TRACE(std::string(text) + " session " + std::to_string(session));
      SpObject expected(ArgType::Table, {"type", 1});
      if (session != 0) expected.Insert("session", session);
      std::vector<uint8_t> codec;
      ASSERT_TRUE(SpCodec::EncodeAppend(header, expected, codec).ok);
      std::unique_ptr<SpStream> request = rpc->EncodeRequest("sayhello", nullptr, session);
      ASSERT_NE(request, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(request->Content().begin(), request->Content().end()), codec);
      if (session == 0) continue;

      std::vector<uint8_t> raw, packed;
      ASSERT_TRUE(SpCodec::EncodeAppend(header, SpObject(ArgType::Table, {"session", session}), raw).ok);
      SpPacker::Pack(raw, packed);
      int size = static_cast<int>(packed.size());
      std::optional<SpRpcResult> result = rpc->Dispatch(SpStream(std::move(packed), 0, size, size));
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(result->Session, session);
      EXPECT_EQ(result->Op, SpRpcOp::Response);
      EXPECT_EQ(result->Protocol, rpc->AttachTypeManager()->GetProtocolByName("sayhello"));
    }
    // A session chunk of 3 bytes is named as the codec names it.
    SpLogCapture log;
    std::vector<uint8_t> bad = {0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03}, packed;
    SpPacker::Pack(bad, packed);
    int size = static_cast<int>(packed.size());
    EXPECT_FALSE(rpc->Dispatch(SpStream(std::move(packed), 0, size, size)).has_value());
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("SpRpcResult: header: type 'package' field '")));
  }
}

}  // namespace
