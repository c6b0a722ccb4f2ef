// PrefabBinder lookups and component singletons as the sample script sees them.

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/resources/prefab_binder.h"
#include "framework/scripthost/food_item.h"
#include "framework/scripthost/script_values.h"
#include "framework/timing/ienumerator_tool.h"
#include "tests/script_host_fixture.h"

namespace {

// Checks what the script gets back from native lookups, in text form. Call turns both a result and
// a script error into a string, so a failing call shows its message in the comparison. The first
// test asks one binder for every name in four ways; the second follows a singleton from unclaimed,
// through claimed, to destroyed.
class ScriptLookupTest : public ScriptHostTest {
 protected:
  std::string Call(const char* method, std::vector<engine::script::Value> args = {}) {
    auto result = CallScript("HotFix_Project.PanelProbe", method, std::move(args));
    return result.Ok() ? std::get<std::string>(result.GetValue()) : result.Error()->Text();
  }
};

TEST_F(ScriptLookupTest, PrefabBinderLooksUpByNameAndByType) {
  LoadSample();
  auto* panel = engine::SceneObject::Create("Panel");
  auto* title = engine::SceneObject::Create("Title");
  auto* box = engine::SceneObject::Create("Box");
  auto* food = engine::SceneObject::Create("Food")->AddComponent<FoodItem>();
  auto* gone = engine::SceneObject::Create("Gone");
  panel->AddComponent<PrefabBinder>()->items = {
      {"title", title}, {"box", box->GetTransform()}, {"food", food}, {"dup", title}, {"dup", box}, {"gone", gone}};
  // Destroyed after binding, so the binder still has an entry whose object is gone.
  engine::DestroyImmediate(gone);

  struct Case {
    const char* name;
    const char* seen;  // untyped | SceneObject | Transform | FoodItem
    int typeErrors;    // "PrefabBinder GetObj name = " lines
  };
  // For "title" two of the three typed requests do not fit, giving two nulls and two log lines. A
  // duplicate name gives four nulls but only three lines.
  const Case cases[] = {
      {"title", "SceneObject Title|SceneObject Title|null|null", 2},
      {"box", "Transform Box|null|Transform Box|null", 2},
      {"food", "FoodItem Food|null|null|FoodItem Food", 2},
      {"dup", "null|null|null|null", 3},
      {"gone", "null|null|null|null", 0},
      {"missing", "null|null|null|null", 0},
      {"", "null|null|null|null", 0},
  };
  for (const Case& c : cases) {
    m_lines.clear();
    EXPECT_EQ(Call("Lookup", {ToScriptSceneObject(panel), std::string(c.name)}), c.seen) << c.name;
    // With the empty name this matches the prefix alone, so zero means that no such line was
    // logged at all.
    EXPECT_EQ(Count(std::string("PrefabBinder GetObj name = ") + c.name), c.typeErrors) << c.name;
  }
}

TEST_F(ScriptLookupTest, TheRoutineToolIsTheClaimedComponentWithOneSharedWait) {
  LoadSample();
  IEnumeratorTool::set_instance(nullptr);
  EXPECT_EQ(Call("Tool"), "null");
  engine::SceneObject::Create("Tools")->AddComponent<IEnumeratorTool>();
  EXPECT_EQ(Call("Tool"), "Tools:1:True");
  engine::Destroy(IEnumeratorTool::instance()->GetSceneObject());
  // Destroy takes effect at the end of the frame, so the singleton is gone only after this.
  Frame();
  EXPECT_EQ(Call("Tool"), "null");
}

}  // namespace
