/*
 * Drives the event bus through its singleton with one test event and compares the order in which
 * handlers ran. The free functions and Label::Refresh append to g_calls, while the fixture's log
 * subscription collects engine messages in m_errors. The bus outlives the tests, so what one
 * leaves registered would run in the next unless TearDown clears the event. The cases cover
 * duplicate registration, removal, empty handlers, exceptions, changes made during a dispatch and
 * destroyed targets.
 */
#include "framework/core/event_dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace {

// Global because the free-function handlers have nowhere else to record a call; SetUp empties it
// before each fixture test.
std::vector<std::string> g_calls;

void HandlerA(const std::any&) { g_calls.push_back("A"); }
void HandlerB(const std::any&) { g_calls.push_back("B"); }
void Thrower(const std::any&) {
  g_calls.push_back("throw");
  throw std::runtime_error("handler broke");
}

// Exposes MarkDestroyed, so a test can end the object's engine lifetime before freeing its memory.
struct Label : engine::Object {
  void Refresh(const std::any&) { g_calls.push_back("refresh " + Name()); }
  void Destroy() { MarkDestroyed(); }
};

class EventDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    engine::Log::SetTerminalOutput(false);
    // The log type is ignored, so a message of any severity counts; a test that expects one entry
    // also rules out other messages.
    m_logId = engine::Log::SubscribeAnyThread(
        [this](const std::string& text, const std::string&, engine::LogType) { m_errors.push_back(text); });
  }
  void TearDown() override {
    // Handlers may refer to a test's locals or objects, which are gone by now, so none may stay on
    // the bus.
    bus().ClearEvents(EVT);
    engine::Log::Unsubscribe(m_logId);
    engine::Log::SetTerminalOutput(true);
  }
  static EventDispatcher& bus() { return EventDispatcher::instance(); }
  static constexpr const char* EVT = "TEST_EVENT";
  std::vector<std::string> m_errors;
  engine::Log::SubscriptionId m_logId = 0;
};

TEST_F(EventDispatcherTest, SameHandlerTwiceCallsTwiceAndOneUnRegistLeavesOne) {
  bus().Regist(EVT, HandlerA);
  bus().Regist(EVT, HandlerA);
  bus().DispatchEvent(EVT);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "A"}));
  bus().UnRegist(EVT, HandlerA);
  g_calls.clear();
  bus().DispatchEvent(EVT);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A"}));
  bus().UnRegist(EVT, HandlerA);
  EXPECT_EQ(bus().HandlerCount(EVT), 0u) << "an empty chain is forgotten";
}

TEST_F(EventDispatcherTest, UnRegistRemovesTheLastOccurrence) {
  bus().Regist(EVT, HandlerA);
  bus().Regist(EVT, HandlerB);
  bus().Regist(EVT, HandlerA);
  // The chain is A, B, A. Dropping the last A leaves A, B, whereas dropping the first would leave
  // B, A.
  bus().UnRegist(EVT, HandlerA);
  bus().DispatchEvent(EVT);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "B"}));
}

TEST_F(EventDispatcherTest, NobodyRegisteredAndEmptyHandlersDoNothing) {
  bus().DispatchEvent("NOBODY");
  // An empty handler is not stored, which is why the count below stays 0.
  bus().Regist(EVT, EventHandler());
  bus().UnRegist("NOBODY", HandlerA);
  EXPECT_EQ(bus().HandlerCount(EVT), 0u);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventDispatcherTest, ThrowingHandlerIsLoggedWithTheEventAndTheRestStillRun) {
  bus().Regist(EVT, HandlerA);
  bus().Regist(EVT, Thrower);
  bus().Regist(EVT, HandlerB);
  bus().DispatchEvent(EVT);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "throw", "B"}));
  // ASSERT rather than EXPECT, because the next lines index m_errors[0].
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_NE(m_errors[0].find("TEST_EVENT"), std::string::npos);
  EXPECT_NE(m_errors[0].find("handler broke"), std::string::npos);
}

TEST_F(EventDispatcherTest, ChangesDuringADispatchTakeEffectFromTheNext) {
  bool removed = false;
  // A lambda has no address to compare, so the pair (this, 1) gives it the identity that UnRegist
  // needs later.
  EventHandler remover = EventHandler::Keyed(this, 1, [&](const std::any&) {
    g_calls.push_back("remover");
    if (!removed) bus().UnRegist(EVT, HandlerB);
    bus().Regist(EVT, HandlerA);
    removed = true;
  });
  bus().Regist(EVT, remover);
  bus().Regist(EVT, HandlerB);
  // The running dispatch keeps the chain it started with: B still runs though already removed, and
  // the new A waits.
  bus().DispatchEvent(EVT);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"remover", "B"}));
  g_calls.clear();
  bus().UnRegist(EVT, remover);
  bus().DispatchEvent(EVT);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A"})) << "B is gone, the A added during the dispatch is there";
}

TEST_F(EventDispatcherTest, MemberHandlersCompareByTargetAndSkipDestroyedTargets) {
  auto first = std::make_unique<Label>();
  auto second = std::make_unique<Label>();
  first->SetName("one");
  second->SetName("two");
  bus().Regist(EVT, EventHandler::Of(first.get(), &Label::Refresh));
  bus().Regist(EVT, EventHandler::Of(second.get(), &Label::Refresh));
  // A separately built handler matches the registered one, since equality looks at target and
  // method, not at the stored callable.
  bus().UnRegist(EVT, EventHandler::Of(second.get(), &Label::Refresh));
  bus().Regist(EVT, EventHandler::Of(second.get(), &Label::Refresh));
  // Marking comes before the free: the handler then sees its lifetime reference as null and is
  // skipped, so the raw target pointer is not used.
  first->Destroy();
  first.reset();
  bus().DispatchEvent(EVT, std::string("vi"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"refresh two"}));
}

TEST(EventNameDefTest, LanguageEventName) {
  EXPECT_STREQ(EventNameDef::LANGUAGE_TYPE_CHANGED, "LANGUAGE_TYPE_CHANGED");
}

}  // namespace
