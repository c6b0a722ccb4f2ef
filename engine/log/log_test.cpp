/*
 * These tests drive the process-wide log through its public calls and record what subscribers
 * receive. They cover immediate and queued delivery, nested logging, throwing handlers,
 * self-removal and the stripping of markup. Since the log state outlives each test, the fixture
 * resets it around every LogTest case.
 */
#include "engine/log/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace engine {
namespace {

struct Received {
  std::string message;
  std::string context;
  LogType type;
  std::thread::id thread;
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetTerminalOutput(false);
    Log::SetMainThread();
    // Flushes messages left in the queue before this test's handlers exist, so they cannot appear
    // in its results. It follows SetMainThread because draining belongs to the main thread.
    Log::DrainMainThread();
  }
  void TearDown() override {
    // The handlers refer to vectors local to the test body, so they must be gone before another
    // test logs.
    for (auto id : m_ids) Log::Unsubscribe(id);
    Log::SetTerminalOutput(true);
  }
  // Records each delivery together with the thread it ran on, and remembers the id for TearDown.
  // The vector must outlive the subscription's last call.
  Log::SubscriptionId Collect(std::vector<Received>& into, bool mainThread) {
    auto handler = [&into](const std::string& m, const std::string& c, LogType t) {
      into.push_back({m, c, t, std::this_thread::get_id()});
    };
    auto id = mainThread ? Log::SubscribeMainThread(handler) : Log::SubscribeAnyThread(handler);
    m_ids.push_back(id);
    return id;
  }
  std::vector<Log::SubscriptionId> m_ids;
};

// Pins the numeric values, so reordering the enum fails here.
TEST_F(LogTest, TypesKeepTheirNumbers) {
  EXPECT_EQ(static_cast<int>(LogType::Error), 0);
  EXPECT_EQ(static_cast<int>(LogType::Assert), 1);
  EXPECT_EQ(static_cast<int>(LogType::Warning), 2);
  EXPECT_EQ(static_cast<int>(LogType::Log), 3);
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
}

TEST_F(LogTest, MainThreadMessageReachesBothKindsAtOnceWithContext) {
  std::vector<Received> main, any;
  Collect(main, true);
  Collect(any, false);
  Log::Write(LogType::Warning, "<color=red>hot</color>", "at Step");
  ASSERT_EQ(main.size(), 1u);
  ASSERT_EQ(any.size(), 1u);
  EXPECT_EQ(main[0].message, "<color=red>hot</color>") << "subscribers see the markup unchanged";
  EXPECT_EQ(main[0].context, "at Step");
  EXPECT_EQ(main[0].type, LogType::Warning);
}

TEST_F(LogTest, OtherThreadMessagesWaitForTheDrainInOrder) {
  std::vector<Received> main, any;
  Collect(main, true);
  Collect(any, false);
  std::thread worker([] {
    Log::Info("one");
    Log::Error("two");
  });
  // Joining first means both messages are written and the vectors are no longer touched by the
  // worker when they are checked.
  worker.join();
  EXPECT_TRUE(main.empty());
  ASSERT_EQ(any.size(), 2u);
  EXPECT_NE(any[0].thread, std::this_thread::get_id()) << "any-thread delivery runs on the writer";
  Log::DrainMainThread();
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(main[0].message, "one");
  EXPECT_EQ(main[1].type, LogType::Error);
  EXPECT_EQ(main[1].thread, std::this_thread::get_id());
}

TEST_F(LogTest, HandlerThatLogsCannotRecurseForever) {
  std::vector<Received> seen;
  m_ids.push_back(Log::SubscribeAnyThread([&](const std::string& m, const std::string&, LogType) {
    // Recorded before logging again, so the outer message comes first. "x" gives entry 0, "failed
    // writing: x" gives entry 1, and the third message is stopped by the depth limit.
    seen.push_back({m, {}, LogType::Log, {}});
    Log::Error("failed writing: " + m);
  }));
  Log::Info("x");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].message, "failed writing: x");
}

TEST_F(LogTest, ThrowingHandlerDoesNotReachTheWriterNorStopOthers) {
  std::vector<Received> after;
  // Subscribed ahead of the collector, so the throw happens before the collector's turn and would
  // skip it if it ended the delivery.
  m_ids.push_back(Log::SubscribeMainThread([](const std::string&, const std::string&, LogType) {
    throw std::runtime_error("boom");
  }));
  Collect(after, true);
  EXPECT_NO_THROW(Log::Info("x"));
  EXPECT_EQ(after.size(), 1u);
}

TEST_F(LogTest, UnsubscribeInsideHandlerStopsFurtherCalls) {
  int calls = 0;
  // Captured by reference because the id is known only once the subscribe call has returned, which
  // is before the first message.
  Log::SubscriptionId id = 0;
  id = Log::SubscribeMainThread([&](const std::string&, const std::string&, LogType) {
    ++calls;
    Log::Unsubscribe(id);
  });
  Log::Info("a");
  Log::Info("b");
  EXPECT_EQ(calls, 1);
}

// A closing tag is removed even without a matching opening one, which is why "<color>no
// value</color>" loses only its end. Unknown and unclosed tags stay as text.
TEST(StripRichTextTest, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"<color=#ff0000>red</color> rest", "red rest"},
      {"<b>bold</b> <i>it</i> <size=20>big</size>", "bold it big"},
      {"a < b and c > d", "a < b and c > d"},
      {"<color>no value</color>", "<color>no value"},
      {"<unknown>x</unknown>", "<unknown>x</unknown>"},
      {"unclosed <color=red", "unclosed <color=red"},
      {"中文<color=yellow>警告</color>", "中文警告"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripRichText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace engine
