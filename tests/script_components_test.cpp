// Scene objects reaching the sample script: script behaviours and events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/scripthost/hot_fix_call_click_event.h"
#include "framework/scripthost/hot_fix_call_event.h"
#include "framework/scripthost/hot_fix_mona_behavuir_adapter.h"
#include "tests/script_host_fixture.h"

namespace {

using ::testing::HasSubstr;
using engine::script::Value;

HotFixMonaBehavuirAdapter* AddBehaviour(engine::SceneObject* obj, const std::string& bindClass) {
  engine::DeferHooks defer;
  auto* adapter = obj->AddComponent<HotFixMonaBehavuirAdapter>();
  adapter->bindClass = bindClass;
  return adapter;
}

class ScriptComponentsTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    LoadSample();
  }
};

TEST_F(ScriptComponentsTest, ScriptBehaviourGetsItsHooksAndOnDestoryOnly) {
  auto* obj = engine::SceneObject::Create("Wheel");
  AddBehaviour(obj, "HotFix_Project.Spinner");
  EXPECT_EQ(Count("[Spinner]ctor"), 1);
  EXPECT_LT(IndexOf("[Spinner]ctor"), IndexOf("[Spinner]Awake"));
  Frame();
  Frame();
  EXPECT_EQ(Count("[Spinner]Start"), 1);
  EXPECT_EQ(Count("[Spinner]Update 2"), 1);
  EXPECT_EQ(Count("[Spinner]FixedUpdate"), 2);
  engine::DestroyImmediate(obj);
  EXPECT_EQ(Count("[Spinner]OnDestory after 2"), 1);
  EXPECT_EQ(Count("[Spinner]OnDestroy"), 0);
}

TEST_F(ScriptComponentsTest, ClassWithOnlyUpdateGetsUpdateAndOneConstruction) {
  auto* obj = engine::SceneObject::Create("Clock");
  AddBehaviour(obj, "HotFix_Project.Ticker");
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Count("[Ticker]ctor"), 1);
  EXPECT_EQ(Count("[Ticker]Update"), 3);
  engine::DestroyImmediate(obj);
  EXPECT_EQ(Count("Exception"), 0);
}

TEST_F(ScriptComponentsTest, UnknownOrNativeBindClassFailsCreationAndLaterHooks) {
  struct Case {
    const char* bindClass;
    const char* error;
  };
  const Case cases[] = {
      {"HotFix_Project.Nope", "no script class 'HotFix_Project.Nope'"},
      {"Ondrel.Engine.Time", "Load Class Failed Ondrel.Engine.Time"},
  };
  for (const Case& c : cases) {
    m_lines.clear();
    auto* obj = engine::SceneObject::Create("Broken");
    auto* adapter = AddBehaviour(obj, c.bindClass);
    EXPECT_EQ(Count(c.error), 1) << c.bindClass;
    EXPECT_FALSE(adapter->instance);
    Frame();
    // Start, Update and the physics step each raise.
    EXPECT_GE(Count("no script instance of '" + std::string(c.bindClass) + "'"), 2) << c.bindClass;
    engine::DestroyImmediate(obj);
  }
}

TEST_F(ScriptComponentsTest, ClickPassesThatVeryObjectAndEventsCallTheHandler) {
  auto* button = engine::SceneObject::Create("StartButton");
  auto* click = button->AddComponent<HotFixCallClickEvent>();
  click->OnClick();
  EXPECT_EQ(Count("[EventHandler]click StartButton #" + std::to_string(button->InstanceId())), 1);

  HotFixCallEvent* events = HotFixCallEvent::Instance();
  const Value task[] = {std::string("open chest")};
  events->CallEvent("CallTaskEvent", task);
  EXPECT_EQ(Count("[EventHandler]task open chest"), 1);
  // Missing names and argument counts do nothing.
  events->CallEvent("CallNothing", task);
  events->CallEvent("CallTaskEvent", {});
  EXPECT_FALSE(events->onClick);
}

}  // namespace
