// Scene objects reaching the sample script: script behaviours and events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/object_template.h"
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
      {"Ondrel.Engine.Time", "'Ondrel.Engine.Time' is not a class of the game script"},
      // The binding assembly's own class, though it could be made.
      {"LogCat", "'LogCat' is not a class of the game script"},
      {"HotFix_Project.AbstractBehaviour", "HotFix_Project.AbstractBehaviour cannot be instantiated"},
      {"HotFix_Project.IBehaviour", "HotFix_Project.IBehaviour cannot be instantiated"},
  };
  for (const Case& c : cases) {
    m_lines.clear();
    auto* obj = engine::SceneObject::Create("Broken");
    auto* adapter = AddBehaviour(obj, c.bindClass);
    EXPECT_EQ(Count(c.error), 1) << c.bindClass;
    EXPECT_EQ(Count("Load Class Failed " + std::string(c.bindClass)), 1) << c.bindClass;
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

TEST_F(ScriptComponentsTest, ATemplateCarriesTheBindClassAndARefusedOneIsOnlyLogged) {
  struct Case {
    const char* bindClass;
    bool bound;
  };
  const Case cases[] = {{"HotFix_Project.Spinner", true},
                        {"HotFix_Project.Nope", false},
                        {"HotFix_Project.AbstractBehaviour", false},
                        {"HotFix_Project.IBehaviour", false},
                        {"LogCat", false}};
  for (const Case& c : cases) {
    m_lines.clear();
    auto parsed = engine::ObjectTemplate::ParseText(std::string(R"({"template":1,"root":{"name":"Wheel","components":[)") +
                                                    R"({"type":"HotFixMonaBehavuirAdapter","fields":{"bindClass":")" +
                                                    c.bindClass + R"("}}]}})");
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    // The creation hook's failure is the engine's logged hook error, not a failed copy.
    auto made = engine::Instantiate(*parsed);
    ASSERT_TRUE(made.Ok()) << made.Error();
    auto* adapter = (*made)->GetComponent<HotFixMonaBehavuirAdapter>();
    EXPECT_EQ(adapter->bindClass, c.bindClass);
    EXPECT_EQ(static_cast<bool>(adapter->instance), c.bound) << c.bindClass;
    EXPECT_EQ(Count("Load Class Failed " + std::string(c.bindClass)), c.bound ? 0 : 1) << c.bindClass;
    EXPECT_EQ(Count("[Spinner]Awake"), c.bound ? 1 : 0) << c.bindClass;
    Frame();
    engine::DestroyImmediate(*made);
    Frame();
  }
}

}  // namespace
