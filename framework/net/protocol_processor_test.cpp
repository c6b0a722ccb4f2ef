/*
 * Tests that ProtocolProcessor calls callbacks in order and per direction, and keeps a callback's
 * exception away from the caller. The callbacks are plain functions that write to the shared
 * g_calls, and a log subscription collects error lines in m_errors; the tests compare these
 * records with what they expect. The fixture builds a processor for each test, which empties the
 * static tables, so registrations don't carry over.
 */
#include "framework/net/protocol_processor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace {

// Global because the callbacks are free functions with no fixture to write to; SetUp clears it.
std::vector<std::string> g_calls;

void First(const std::string& name, const SpObject*) { g_calls.push_back("first " + name); }
void Second(const std::string& name, const SpObject* arg) {
  g_calls.push_back("second " + name + (arg ? " with arg" : ""));
}
void Thrower(const std::string&, const SpObject*) {
  g_calls.push_back("thrower");
  throw std::runtime_error("callback broke");
}

class ProtocolProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    engine::Log::SetTerminalOutput(false);
    // The lambda captures this, so TearDown has to unsubscribe before the fixture goes away.
    m_log = engine::Log::SubscribeAnyThread([this](const std::string& text, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Error) m_errors.push_back(text);
    });
    m_hello.Name = "sayhello";
    m_hello.Tag = 1;
  }
  void TearDown() override {
    engine::Log::Unsubscribe(m_log);
    engine::Log::SetTerminalOutput(true);
  }
  SpRpcResult Result(SpRpcOp op, std::optional<SpObject> arg = std::nullopt) {
    SpRpcResult r;
    r.Op = op;
    // Points at the fixture's own protocol, so the result must not outlive the fixture.
    r.Protocol = &m_hello;
    r.Arg = std::move(arg);
    return r;
  }
  ProtocolProcessor m_processor;
  SpProtocol m_hello;
  std::vector<std::string> m_errors;
  engine::Log::SubscriptionId m_log = 0;
};

TEST_F(ProtocolProcessorTest, CallbacksRunInRegistrationOrderPerDirection) {
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", First);
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", Second);
  ProtocolProcessor::AddCallback(SpRpcOp::Request, "sayhello", First);
  m_processor.onRecvData(Result(SpRpcOp::Response, SpObject(7)));
  m_processor.onRecvData(Result(SpRpcOp::Response));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first sayhello", "second sayhello with arg", "first sayhello",
                                               "second sayhello"}))
      << "callbacks stay registered after a call";
}

TEST_F(ProtocolProcessorTest, ReRegisteringMovesToTheEndAndRemoveTakesEveryEntry) {
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", First);
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", Second);
  ProtocolProcessor::AddCallback(SpRpcOp::Unknown, "sayhello", First);  // Unknown picks the response table
  m_processor.onRecvData(Result(SpRpcOp::Response));
  // Adding First again turned [First, Second] into [Second, First].
  EXPECT_EQ(g_calls, (std::vector<std::string>{"second sayhello", "first sayhello"}));
  // One removal is enough, as the second add moved First's entry instead of making another.
  ProtocolProcessor::RemoveCallback(SpRpcOp::Response, "sayhello", First);
  g_calls.clear();
  m_processor.onRecvData(Result(SpRpcOp::Response));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"second sayhello"}));
}

TEST_F(ProtocolProcessorTest, NoCallbacksAndUnknownOp) {
  // A name without a list gives neither a call nor an error; the one error expected below comes
  // from the Unknown result.
  m_processor.onRecvData(Result(SpRpcOp::Response));
  EXPECT_TRUE(g_calls.empty());
  m_processor.onRecvData(Result(SpRpcOp::Unknown));
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_EQ(m_errors[0], "onRecvData error,result.Op:Unknown");
}

TEST_F(ProtocolProcessorTest, FailingCallbackLogsTwoLinesStopsThisResultOnly) {
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", Thrower);
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", Second);
  EXPECT_NO_THROW(m_processor.onRecvData(Result(SpRpcOp::Response)));
  // Second is registered after Thrower, so the throw ends the loop before its turn.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"thrower"}));
  ASSERT_EQ(m_errors.size(), 2u);
  EXPECT_EQ(m_errors[0], "exception: callback broke");
  EXPECT_TRUE(m_errors[1].starts_with("environment stackTrace: ")) << m_errors[1];
  ProtocolProcessor::RemoveCallback(SpRpcOp::Response, "sayhello", Thrower);
  g_calls.clear();
  m_processor.onRecvData(Result(SpRpcOp::Response));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"second sayhello"}));
}

TEST_F(ProtocolProcessorTest, ANewProcessorStartsWithEmptyTables) {
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", First);
  // Clears the tables that m_processor uses too, and with them the callback registered above.
  ProtocolProcessor fresh;
  fresh.onRecvData(Result(SpRpcOp::Response));
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
