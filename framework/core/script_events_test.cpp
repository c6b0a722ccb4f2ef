/*
 * Checks the ScriptEvents boundary with a ScriptEventRecorder standing in as the sink. The
 * recorder installs itself when built and puts the previous sink back when destroyed, so its scope
 * decides which calls it sees. The fixture gathers log text alongside, which is how the tests
 * observe failures that are not passed on.
 */
#include "framework/core/script_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "framework/core/script_events_test_util.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ScriptEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetTerminalOutput(false);
    // The log type is ignored, so any message logged during a test lands in errors and would upset
    // an exact comparison.
    m_logId = engine::Log::SubscribeAnyThread(
        [this](const std::string& text, const std::string&, engine::LogType) { errors.push_back(text); });
  }
  void TearDown() override {
    engine::Log::Unsubscribe(m_logId);
    engine::Log::SetTerminalOutput(true);
  }
  std::vector<std::string> errors;

 private:
  int m_logId = 0;
};

TEST_F(ScriptEventsTest, TheRecorderSeesEachCallWithItsArgumentsAsText) {
  auto* slot = engine::SceneObject::Create("Slot3");
  auto* gone = engine::SceneObject::Create("Gone");
  // The reference is taken while the object lives and the object is destroyed next, so the
  // argument later reads as "null".
  engine::Ref<engine::SceneObject> goneRef(gone);
  engine::DestroyImmediate(gone);
  ScriptEventRecorder recorder;
  recorder.clickable.insert(slot);
  ScriptEvents::CallEvent("CallSetCameraEvent", {1, engine::Vector2{25, -0.5f}, 3});
  ScriptEvents::CallEvent("OnEndDrag", {engine::Ref<engine::SceneObject>(slot), goneRef, std::string("bag"), true, 1.5f});
  EXPECT_TRUE(ScriptEvents::CallClickEvent(*slot));
  auto* plain = engine::SceneObject::Create("Plain");
  // A refused click is not recorded, which is why the list below has three entries and no "Plain".
  EXPECT_FALSE(ScriptEvents::CallClickEvent(*plain)) << "no click component";
  EXPECT_THAT(recorder.Texts(), ElementsAre("CallSetCameraEvent(1, (25, -0.5), 3)",
                                            "OnEndDrag(Slot3, null, \"bag\", true, 1.5)", "CallClickEvent(Slot3)"));
  engine::DestroyImmediate(slot);
  engine::DestroyImmediate(plain);
}

TEST_F(ScriptEventsTest, WithoutASinkNothingHappensAndTheRecorderRestoresThePreviousSink) {
  // A sink left installed by an earlier test would make the rest of this one meaningless.
  ASSERT_EQ(ScriptEvents::Sink(), nullptr);
  ScriptEvents::CallEvent("CallTaskEvent", {std::string("x")});
  {
    ScriptEventRecorder outer;
    {
      ScriptEventRecorder inner;
      ScriptEvents::CallEvent("A", {});
      EXPECT_EQ(inner.calls.size(), 1u);
    }
    // The inner recorder's destructor has put outer back, so B arrives there; A went to inner
    // alone.
    ScriptEvents::CallEvent("B", {});
    EXPECT_THAT(outer.Texts(), ElementsAre("B()"));
  }
  EXPECT_EQ(ScriptEvents::Sink(), nullptr);
}

TEST_F(ScriptEventsTest, AFailingCallIsLoggedWithItsEventNameAndNotPassedOn) {
  ScriptEventRecorder recorder;
  // onCall runs inside the sink's own methods, after the call is recorded, so this throw passes
  // through the same catch blocks as a failing script would.
  recorder.onCall = [](const ScriptEventRecorder::Call& call) { throw std::runtime_error("boom in " + call.eventName); };
  auto* button = engine::SceneObject::Create("Button");
  recorder.clickable.insert(button);
  EXPECT_NO_THROW(ScriptEvents::CallEvent("OnEndDrag", {}));
  EXPECT_TRUE(ScriptEvents::CallClickEvent(*button)) << "the object had a click component";
  EXPECT_THAT(errors, ElementsAre(HasSubstr("script event OnEndDrag failed: boom in OnEndDrag"),
                                  HasSubstr("script event CallClickEvent failed: boom in CallClickEvent")));
  engine::DestroyImmediate(button);
}

TEST_F(ScriptEventsTest, HasEventIsFalseWithoutASinkAndFollowsTheSinksAnswer) {
  EXPECT_FALSE(ScriptEvents::HasEvent("OnEndDrag", 3));
  ScriptEventRecorder recorder;
  // The key must match the name, slash and count that the recorder's HasEvent joins together, so 3
  // arguments are missing while 2 are still found.
  recorder.missing.insert("OnEndDrag/3");
  EXPECT_FALSE(ScriptEvents::HasEvent("OnEndDrag", 3));
  EXPECT_TRUE(ScriptEvents::HasEvent("OnEndDrag", 2)) << "looked up by name and argument count";
  EXPECT_TRUE(ScriptEvents::HasEvent("CallTaskEvent", 1));
}

}  // namespace
