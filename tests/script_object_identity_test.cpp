// The same engine object handed to the sample script twice is the same managed reference,
// and a destroyed one reads as destroyed through what the script kept.

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/resources/prefab_binder.h"
#include "framework/scripthost/food_item.h"
#include "framework/scripthost/hot_fix_call_click_event.h"
#include "framework/scripthost/script_values.h"
#include "tests/script_host_fixture.h"

namespace {

using engine::script::Value;

class ScriptIdentityTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    LoadSample();
    m_crate = engine::SceneObject::Create("Crate");
    m_crate->AddComponent<FoodItem>();
    engine::SceneObject::Create("Lid", m_crate->GetTransform());
    m_panel = engine::SceneObject::Create("Panel");
    m_panel->AddComponent<PrefabBinder>()->items = {{"crate", m_crate}};
  }

  Value Call(const char* method, std::vector<Value> args = {}) {
    return ValueOrThrow(CallScript("HotFix_Project.IdentityProbe", method, std::move(args)));
  }

  engine::SceneObject* m_crate = nullptr;
  engine::SceneObject* m_panel = nullptr;
};

TEST_F(ScriptIdentityTest, EveryHandOverIsTheReferenceTheScriptKept) {
  Call("Keep", {ToScriptSceneObject(m_crate)});
  m_crate->AddComponent<HotFixCallClickEvent>()->OnClick();
  const char* routes[] = {"find", "transform", "parent", "component", "food", "predicate", "getobj", "click"};
  for (const char* route : routes) {
    // The collector moves what the script kept; the native side must still find it.
    engine::script::CollectGarbage();
    EXPECT_TRUE(std::get<bool>(Call("SameThrough", {std::string(route), ToScriptSceneObject(m_panel)}))) << route;
  }
  engine::script::CollectGarbage();
  EXPECT_TRUE(std::get<bool>(Call("IsKept", {ToScriptSceneObject(m_crate)})));
}

TEST_F(ScriptIdentityTest, AKeptReferenceOutlivesItsObjectOnlyAsDestroyed) {
  Call("Keep", {ToScriptSceneObject(m_crate)});
  engine::Destroy(m_crate);
  Frame();
  EXPECT_EQ(std::get<std::string>(Call("KeptAfterDestroy")), "False|False|disposed");
}

TEST_F(ScriptIdentityTest, AProxyTheScriptDroppedIsCollected) {
  Call("Drop", {std::string("Crate/Lid")});
  EXPECT_TRUE(std::get<bool>(Call("DroppedCollected")));
  // A later hand-over makes a new one that works.
  Call("Keep", {ToScriptSceneObject(m_crate)});
  EXPECT_TRUE(std::get<bool>(Call("SameThrough", {std::string("parent"), ToScriptSceneObject(m_panel)})));
}

}  // namespace
