// Scene objects reaching the sample script: script behaviours and events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/core/script_events.h"
#include "framework/scripthost/dialogue_so.h"
#include "framework/scripthost/hot_fix_call_click_event.h"
#include "framework/scripthost/hot_fix_call_event.h"
#include "framework/scripthost/hot_fix_mona_behavuir_adapter.h"
#include "tests/script_host_fixture.h"

namespace {

using ::testing::HasSubstr;
using engine::script::Value;

// Binds script classes to scene objects and follows their hooks, clicks and events through
// captured log lines. The class name must be set before the creation hook runs, because that hook
// makes the script instance; this helper therefore holds hooks back until it returns, and
// templates carry the name as a field. The adapter then forwards frame hooks to its instance,
// while the event components call the script's handler class. Tests that loop over cases clear the
// log for each row, so that counts do not add up across rows.
HotFixMonaBehavuirAdapter* AddBehaviour(engine::SceneObject* obj, const std::string& bindClass) {
  engine::DeferHooks defer;
  auto* adapter = obj->AddComponent<HotFixMonaBehavuirAdapter>();
  adapter->bindClass = bindClass;
  return adapter;
}

class ScriptComponentsTest : public ScriptHostTest {
 protected:
  // Loads the script up front for these tests. The generation test uses the plain host fixture
  // instead, because it needs a time with no script loaded.
  void SetUp() override {
    ScriptHostTest::SetUp();
    LoadSample();
  }
};

TEST_F(ScriptComponentsTest, ScriptBehaviourGetsItsHooksAndOnDestoryOnly) {
  auto* obj = engine::SceneObject::Create("Wheel");
  AddBehaviour(obj, "HotFix_Project.Spinner");
  // Construction and Awake have both happened before the first frame, in that order.
  EXPECT_EQ(Count("[Spinner]ctor"), 1);
  EXPECT_LT(IndexOf("[Spinner]ctor"), IndexOf("[Spinner]Awake"));
  Frame();
  Frame();
  EXPECT_EQ(Count("[Spinner]Start"), 1);
  EXPECT_EQ(Count("[Spinner]Update 2"), 1);
  EXPECT_EQ(Count("[Spinner]FixedUpdate"), 2);
  // Takes effect at once, so the hook is logged without another frame. Its text carries the two
  // updates seen so far.
  engine::DestroyImmediate(obj);
  EXPECT_EQ(Count("[Spinner]OnDestory after 2"), 1);
  // The adapter calls the hook only under the spelling OnDestory.
  EXPECT_EQ(Count("[Spinner]OnDestroy"), 0);
}

TEST_F(ScriptComponentsTest, AScriptDestroyingItsOwnObjectGetsOneOnDestoryAtTheFrameEnd) {
  struct Case {
    const char* hook;
    int times;
    bool destroyedFirstByTheEngine;
  };
  const Case cases[] = {
      {"Awake", 1, false},  {"Start", 1, false}, {"Update", 1, false},    {"FixedUpdate", 1, false},
      {"Click", 1, false},  {"Update", 2, false}, {"OnDestory", 1, true},
  };
  for (const Case& c : cases) {
    const std::string row = std::string(c.hook) + " x" + std::to_string(c.times);
    m_lines.clear();
    // Arming comes before the component is added, because Awake runs during AddBehaviour and has
    // to find its orders already set.
    ASSERT_TRUE(CallScript("HotFix_Project.SelfDestroyer", "Arm", {std::string("Bomb"), std::string(c.hook), c.times}).Ok());
    auto* obj = engine::SceneObject::Create("Bomb");
    // The raw pointer dangles once the object is destroyed; the Ref turns false instead and can be
    // tested after the frames.
    engine::Ref<engine::SceneObject> bomb(obj);
    engine::Ref<HotFixCallClickEvent> click(obj->AddComponent<HotFixCallClickEvent>());
    AddBehaviour(obj, "HotFix_Project.SelfDestroyer");
    // A tap arrives during the frame, as the touch manager would deliver it.
    auto tap = engine::Engine::AddFrameCallback(engine::FramePhase::Update, [&] {
      if (click) click->OnClick();
    });
    // Here the engine starts the destruction and the script asks for it again from within
    // OnDestory, which must not bring a second call.
    if (c.destroyedFirstByTheEngine) engine::Destroy(obj);
    for (int i = 0; i < 3; ++i) Frame();
    engine::Engine::RemoveFrameCallback(tap);
    EXPECT_FALSE(bomb) << row;
    auto report = CallScript("HotFix_Project.SelfDestroyer", "Report");
    ASSERT_TRUE(report.Ok()) << report.Error()->Text();
    // One report fits every row: the outcome does not depend on which hook asked for the
    // destruction or how often.
    EXPECT_EQ(std::get<std::string>(report.GetValue()), "1|0|0") << row;
    EXPECT_EQ(Count("Exception"), 0) << row;
  }
}

TEST_F(ScriptComponentsTest, ACloneGetsItsOwnScriptInstanceThatOutlivesTheOriginal) {
  auto parsed = engine::ObjectTemplate::ParseText(
      R"({"template":1,"root":{"name":"Wheel","components":[)"
      R"({"type":"HotFixMonaBehavuirAdapter","fields":{"bindClass":"HotFix_Project.Numbered"}}]}})");
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  enum class Source { Template, SceneObject };
  // The clone is made once from the parsed template and once from the living original, which has
  // already run a frame and holds its own script instance.
  for (Source source : {Source::Template, Source::SceneObject}) {
    const char* row = source == Source::Template ? "from the template" : "from the scene object";
    m_lines.clear();
    // The numbering lives in the script class, so without this the second row's instances would
    // not be 1 and 2.
    ASSERT_TRUE(CallScript("HotFix_Project.Numbered", "Reset").Ok());
    auto original = engine::Instantiate(*parsed);
    ASSERT_TRUE(original.Ok()) << original.Error();
    // Gives the original one update more than the clone. After the next frame the original is
    // therefore at 2 and the clone at 1, which tells their counters apart.
    Frame();
    auto clone = source == Source::Template ? engine::Instantiate(*parsed) : engine::Instantiate(**original);
    ASSERT_TRUE(clone.Ok()) << clone.Error();
    auto* originalAdapter = (*original)->GetComponent<HotFixMonaBehavuirAdapter>();
    auto* cloneAdapter = (*clone)->GetComponent<HotFixMonaBehavuirAdapter>();
    EXPECT_EQ(cloneAdapter->bindClass, "HotFix_Project.Numbered") << row;
    EXPECT_NE(cloneAdapter->instance.Get(), originalAdapter->instance.Get()) << row;
    EXPECT_EQ(Count("[Numbered]ctor 1"), 1) << row;
    EXPECT_EQ(Count("[Numbered]ctor 2"), 1) << row;
    Frame();
    EXPECT_EQ(Count("[Numbered]1 Update 2"), 1) << row;
    EXPECT_EQ(Count("[Numbered]2 Update 1"), 1) << row;
    engine::DestroyImmediate(*original);
    // The clone goes on to its second update, while the original, now destroyed, never reaches a
    // third.
    Frame();
    EXPECT_EQ(Count("[Numbered]1 OnDestory"), 1) << row;
    EXPECT_EQ(Count("[Numbered]2 OnDestory"), 0) << row;
    EXPECT_EQ(Count("[Numbered]2 Update 2"), 1) << row;
    EXPECT_EQ(Count("[Numbered]1 Update 3"), 0) << row;
    engine::DestroyImmediate(*clone);
    EXPECT_EQ(Count("[Numbered]2 OnDestory"), 1) << row;
    EXPECT_EQ(Count("Exception"), 0) << row;
  }
}

TEST_F(ScriptComponentsTest, ClassWithOnlyUpdateGetsUpdateAndOneConstruction) {
  auto* obj = engine::SceneObject::Create("Clock");
  AddBehaviour(obj, "HotFix_Project.Ticker");
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Count("[Ticker]ctor"), 1);
  // One update for each of the three frames. The hooks this class lacks are passed over quietly,
  // including the one at destruction.
  EXPECT_EQ(Count("[Ticker]Update"), 3);
  engine::DestroyImmediate(obj);
  EXPECT_EQ(Count("Exception"), 0);
}

TEST_F(ScriptComponentsTest, UnknownOrNativeBindClassFailsCreationAndLaterHooks) {
  struct Case {
    const char* bindClass;
    const char* error;
  };
  // The rows cover three kinds of refusal: no such class, a class that lies outside the game
  // script, and a script type that cannot be constructed.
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
    // The component stays on the object with an empty instance, so later hooks still run and
    // report the missing instance.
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
  // The instance id in the line proves that the handler received this very object, not just one of
  // the same name.
  EXPECT_EQ(Count("[EventHandler]click StartButton #" + std::to_string(button->InstanceId())), 1);

  HotFixCallEvent* events = HotFixCallEvent::Instance();
  const Value task[] = {std::string("open chest")};
  events->CallEvent("CallTaskEvent", task);
  EXPECT_EQ(Count("[EventHandler]task open chest"), 1);
  DialogueSO().CallEvent("talk to the cook");
  EXPECT_EQ(Count("[EventHandler]task talk to the cook"), 1) << "the dialogue asset sends CallTaskEvent";
  // Missing names and argument counts do nothing.
  events->CallEvent("CallNothing", task);
  // The event exists but takes one argument, so a call with none is ignored.
  events->CallEvent("CallTaskEvent", {});
  EXPECT_FALSE(events->onClick);
}

TEST_F(ScriptComponentsTest, ScriptEventsFromBelowTheHostReachTheHandlerWithAVector2) {
  auto* button = engine::SceneObject::Create("Chest");
  button->AddComponent<HotFixCallClickEvent>();
  auto* plain = engine::SceneObject::Create("Rock");
  ScriptEvents::CallEvent("CallSetCameraEvent", {1, engine::Vector2{25, -3}, 3});
  // The result tells whether the object has a click component to call: true for the chest, false
  // for the rock.
  EXPECT_TRUE(ScriptEvents::CallClickEvent(*button));
  EXPECT_FALSE(ScriptEvents::CallClickEvent(*plain));
  EXPECT_EQ(Count("[EventHandler]camera lock 1 diff (25.00, -3.00) phase 3"), 1);
  EXPECT_EQ(Count("[EventHandler]click Chest #" + std::to_string(button->InstanceId())), 1);
  // A float where the script expects a vector is logged and not thrown, so the native caller
  // carries on.
  ScriptEvents::CallEvent("CallSetCameraEvent", {1, 2.0f, 3});
  EXPECT_EQ(Count("script event CallSetCameraEvent failed"), 1) << "arguments that do not fit are logged";
}

// Event components resolve the script's handler class at each call: they work when made
// before the first load, and they reach the new generation after a reload.
TEST_F(ScriptHostTest, EventsReachTheCurrentScriptGeneration) {
  auto* button = engine::SceneObject::Create("StartButton");
  auto* click = button->AddComponent<HotFixCallClickEvent>();
  HotFixCallEvent* events = HotFixCallEvent::Instance();
  const Value task[] = {std::string("open chest")};
  click->OnClick();
  events->CallEvent("CallTaskEvent", task);
  EXPECT_EQ(Count("[EventHandler]"), 0) << "no script yet: nothing to call";

  const std::pair<const char*, const char*> generations[] = {{HOTFIX_SAMPLE_DLL, "generation 1"},
                                                             {HOTFIX_SAMPLE_GEN2_DLL, "generation 2"}};
  // The components made before the first load are kept through both loads. The log is not cleared
  // between them: the generation at the end of each line keeps the counts at 1.
  for (auto [dll, generation] : generations) {
    LoadSample(dll);
    click->OnClick();
    events->CallEvent("CallTaskEvent", task);
    EXPECT_EQ(Count("[EventHandler]click StartButton #" + std::to_string(button->InstanceId()) + " " + generation), 1);
    EXPECT_EQ(Count(std::string("[EventHandler]task open chest ") + generation), 1);
  }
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
    // The class name goes into the JSON as it is, so it must contain no quotes or backslashes.
    auto parsed = engine::ObjectTemplate::ParseText(std::string(R"({"template":1,"root":{"name":"Wheel","components":[)") +
                                                    R"({"type":"HotFixMonaBehavuirAdapter","fields":{"bindClass":")" +
                                                    c.bindClass + R"("}}]}})");
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    // The creation hook's failure is the engine's logged hook error, not a failed copy.
    auto made = engine::Instantiate(*parsed);
    ASSERT_TRUE(made.Ok()) << made.Error();
    auto* adapter = (*made)->GetComponent<HotFixMonaBehavuirAdapter>();
    // The field keeps the refused name, so the component still shows what it was meant to bind.
    EXPECT_EQ(adapter->bindClass, c.bindClass);
    EXPECT_EQ(static_cast<bool>(adapter->instance), c.bound) << c.bindClass;
    EXPECT_EQ(Count("Load Class Failed " + std::string(c.bindClass)), c.bound ? 0 : 1) << c.bindClass;
    EXPECT_EQ(Count("[Spinner]Awake"), c.bound ? 1 : 0) << c.bindClass;
    // Runs the hooks with and without an instance before the object is destroyed; a refused class
    // must not stop the frame.
    Frame();
    engine::DestroyImmediate(*made);
    Frame();
  }
}

}  // namespace
