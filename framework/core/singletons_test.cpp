/*
 * Contrasts two ways of keeping one instance of a component. Panel, a SceneSingleton, keeps the
 * registered instance, removes a duplicate's object at the end of the frame and can find or create
 * a replacement. Tool, a ComponentInstance, removes later objects at once and keeps its first
 * claim even after the claimant is destroyed. Both hold static state, so the fixture resets the
 * engine and clears Tool's claim before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "framework/core/component_instance.h"
#include "framework/core/scene_singleton.h"

namespace {

// Names of the objects whose Panel got past the duplicate check, in the order their hooks ran.
std::vector<std::string> g_setUp;

class Panel : public SceneSingleton<Panel> {
 protected:
  void Awake() override {
    if (!AwakeAsSingleton()) return;
    g_setUp.push_back(GetSceneObject()->Name());
  }
};

class Tool : public ComponentInstance<Tool> {};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetTerminalOutput(false);
    engine::Engine::Reset();
    g_setUp.clear();
    // Destroying the claimant does not release the claim, so without this line a Tool from one
    // test would cause those of the next to be removed.
    Tool::set_instance(nullptr);
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::Log::SetTerminalOutput(true);
  }
};

TEST_F(SingletonTest, InstanceCreatesAnUnnamedKeptObjectWhenNoneExists) {
  Panel* panel = Panel::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetSceneObject()->Name(), "");
  EXPECT_EQ(Panel::Instance(), panel);
  engine::LoadScene("next");
  EXPECT_EQ(Panel::Instance(), panel) << "kept across scene changes";
  EXPECT_EQ(g_setUp.size(), 1u);
}

TEST_F(SingletonTest, DuplicateTakesItsObjectDownAtEndOfFrameAndSkipsItsSetUp) {
  auto* first = engine::SceneObject::Create("first");
  Panel* registered = first->AddComponent<Panel>();
  auto* second = engine::SceneObject::Create("second");
  // The raw pointer would dangle after the removal; the Ref reads null instead and can be tested.
  engine::Ref<engine::SceneObject> secondRef(second);
  second->AddComponent<Panel>();
  EXPECT_EQ(g_setUp, (std::vector<std::string>{"first"})) << "a duplicate returns at once";
  EXPECT_TRUE(secondRef != nullptr) << "gone only at the end of the frame";
  engine::Engine::Step(0.016);
  EXPECT_TRUE(secondRef == nullptr);
  EXPECT_EQ(Panel::Instance(), registered);
}

TEST_F(SingletonTest, AfterDestructionInstanceFindsAnotherActiveOneBeforeCreating) {
  Panel* first;
  {
    engine::DeferHooks defer;  // both exist before either hook runs, as in a loaded scene
    first = engine::SceneObject::Create("a")->AddComponent<Panel>();
  }
  // The registered Ref now reads null, which sends the next Instance call to search the scene.
  engine::DestroyImmediate(first->GetSceneObject());
  {
    engine::DeferHooks defer;
    auto* other = engine::SceneObject::Create("b")->AddComponent<Panel>();
    // This call also registers other. When its hook runs at the end of the scope it finds itself
    // registered, goes on with its set-up and adds "b".
    EXPECT_EQ(Panel::Instance(), other) << "found in the scene before its hook ran";
  }
  EXPECT_EQ(g_setUp, (std::vector<std::string>{"a", "b"})) << "the registered one keeps itself";
  EXPECT_NE(engine::SceneObject::Find("b"), nullptr);
}

TEST_F(SingletonTest, ComponentInstanceFirstWinsAndReadsNullAfterItIsDestroyed) {
  auto* firstObject = engine::SceneObject::Create("first");
  Tool* first = firstObject->AddComponent<Tool>();
  EXPECT_EQ(Tool::instance(), first);
  auto* later = engine::SceneObject::Create("later");
  engine::Ref<engine::SceneObject> laterRef(later);
  later->AddComponent<Tool>();
  EXPECT_TRUE(laterRef == nullptr) << "later ones are removed at once";
  engine::DestroyImmediate(firstObject);
  EXPECT_EQ(Tool::instance(), nullptr) << "never a freed component";
  auto* third = engine::SceneObject::Create("third");
  engine::Ref<engine::SceneObject> thirdRef(third);
  third->AddComponent<Tool>();
  // instance() reading null does not mean the place is free: a third component still counts as a
  // later one and loses its object.
  EXPECT_TRUE(thirdRef == nullptr) << "the first claim still holds";
}

}  // namespace
