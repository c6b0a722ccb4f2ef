// FoodItem filled in and looked up by the sample script, on the real runtime.

#include <gtest/gtest.h>

#include "engine/core/object_template.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/scripthost/food_item.h"
#include "framework/scripthost/script_values.h"
#include "tests/script_host_fixture.h"

namespace {

// Checks FoodItem from both sides of the script boundary. Fill makes an item with its shadow and
// food objects and has the script's FoodProbe write the component's fields, which the tests then
// read natively. FindLevel goes the other way: the script searches the items and answers with a
// string. Tests that call either must run LoadSample first, while the clone test stays native and
// loads no script.
class ScriptFoodItemTest : public ScriptHostTest {
 protected:
  // Raw pointers that do not notice destruction, so a test that checks an object after Destroy
  // takes an engine::Ref to it beforehand.
  struct Made {
    engine::SceneObject* item;
    engine::SceneObject* shadow;
    engine::SceneObject* food;
  };
  Made Fill(const std::string& name, int level) {
    Made m{engine::SceneObject::Create(name), engine::SceneObject::Create(name + "Shadow"),
           engine::SceneObject::Create(name + "Food")};
    m.item->AddComponent<FoodItem>();
    auto filled = CallScript("HotFix_Project.FoodProbe", "Fill",
                             {ToScriptSceneObject(m.item), ToScriptSceneObject(m.shadow), ToScriptSceneObject(m.food), level});
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and Fill must
    // return Made.
    EXPECT_TRUE(filled.Ok()) << filled.Error()->Text();
    return m;
  }
  std::string FindLevel(int level) {
    auto found = CallScript("HotFix_Project.FoodProbe", "FindLevel", {level});
    // A script failure comes back as its error text, so the comparison in the test fails and shows
    // the reason.
    return found.Ok() ? std::get<std::string>(found.GetValue()) : found.Error()->Text();
  }
};

TEST_F(ScriptFoodItemTest, TheScriptFillsTheFieldsAndDestroyingTheItemTakesItsShadow) {
  LoadSample();
  Made m = Fill("Soup", 2);
  const FoodItem* item = m.item->GetComponent<FoodItem>();
  EXPECT_EQ(item->m_ShadowImage.Get(), m.shadow->GetTransform());
  EXPECT_EQ(item->m_FoodImage.Get(), m.food->GetTransform());
  EXPECT_EQ(item->foodType, "汤2");
  EXPECT_EQ(item->foodLevel, 2);
  EXPECT_EQ(item->indexData, 20);
  EXPECT_EQ(item->ID, 102);
  EXPECT_EQ(item->formulaSuccefulID, 7);

  // Only the shadow goes with the item; the food object is not owned by it and must survive the
  // same frame.
  engine::Ref<engine::SceneObject> shadow = m.shadow, food = m.food;
  engine::Destroy(m.item);
  Frame();
  EXPECT_EQ(shadow.Get(), nullptr);
  EXPECT_NE(food.Get(), nullptr);

  // A shadow that went first leaves nothing to do.
  Made early = Fill("Stew", 3);
  engine::Destroy(early.shadow);
  Frame();
  engine::Ref<engine::SceneObject> stew = early.item;
  engine::Destroy(early.item);
  Frame();
  EXPECT_EQ(stew.Get(), nullptr);
}

TEST_F(ScriptFoodItemTest, AScriptPredicateOverFoodItemsCrossesIntoTheLookup) {
  LoadSample();
  Fill("Soup", 1);
  Made stew = Fill("Stew", 2);
  Fill("Pie", 2);
  // Stew and Pie both have level 2 and share the ID 102 and the type, so only the food object's
  // name tells which was found. Stew, filled first, wins until it is destroyed; then the same
  // lookup gives Pie.
  EXPECT_EQ(FindLevel(2), "102:汤2:StewFood:Transform");
  EXPECT_EQ(FindLevel(5), "none");
  engine::Destroy(stew.item);
  Frame();
  EXPECT_EQ(FindLevel(2), "102:汤2:PieFood:Transform");
}

TEST_F(ScriptFoodItemTest, AClonedItemCarriesItsFieldsWithTheShadowRepointed) {
  engine::RegisterTypes<FoodItem>();
  auto* root = engine::SceneObject::Create("Soup");
  auto* shadow = engine::SceneObject::Create("Shadow");
  shadow->GetTransform()->SetParent(root->GetTransform());
  auto* item = root->AddComponent<FoodItem>();
  item->m_ShadowImage = shadow->GetTransform();
  item->foodType = "soup";
  item->formulaSuccefulID = 9;
  auto clone = engine::Instantiate(*root);
  ASSERT_TRUE(clone.Ok()) << clone.Error();
  const FoodItem* copy = (*clone)->GetComponent<FoodItem>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->foodType, "soup");
  EXPECT_EQ(copy->formulaSuccefulID, 9);
  ASSERT_NE(copy->m_ShadowImage.Get(), nullptr);
  // The parent shows which shadow the copy points to: a reference still aimed at the original
  // shadow would give root here, not the clone.
  EXPECT_EQ(copy->m_ShadowImage->GetSceneObject()->GetTransform()->Parent(), (*clone)->GetTransform());
}

}  // namespace
