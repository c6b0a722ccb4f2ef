/*
 * Checks name lookup at two levels. The first tests fill a binder by hand and compare results and
 * log counts for good, mistyped, missing, destroyed and repeated names. The later ones parse a
 * template, clone it and confirm that the bindings lead to live objects in the clone, including a
 * button that reacts to a tap. Lookups build the map once, so items must be complete before the
 * first one.
 */
#include "framework/resources/prefab_binder.h"

#include <gtest/gtest.h>

#include "engine/core/object_template.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/slider.h"
#include "framework/resources/resource_types.h"
#include "framework/resources/resources_test_util.h"

namespace {

using restest::LogCapture;

// Stands in for a UI control kind: a component that a plain object is not.
class FakeButton : public engine::Behaviour {};

TEST(PrefabBinderTest, TypedLookupTable) {
  engine::SceneObject* root = engine::SceneObject::Create("Panel");
  engine::SceneObject* title = engine::SceneObject::Create("Title", root->GetTransform());
  engine::SceneObject* ok = engine::SceneObject::Create("Ok", root->GetTransform());
  FakeButton* button = ok->AddComponent<FakeButton>();
  engine::SceneObject* gone = engine::SceneObject::Create("Gone", root->GetTransform());
  auto* binder = root->AddComponent<PrefabBinder>();
  // One object is bound under two names, once as itself and once as its transform, since a lookup
  // casts the bound object and does not search its components.
  binder->items = {{"title", title}, {"titleTransform", title->GetTransform()}, {"ok", button}, {"gone", gone}};
  // Destroyed before the first lookup, so the map is built from a reference that is already dead.
  engine::DestroyImmediate(gone);

  enum class Kind { Object, SceneObject, Transform, Button };
  struct Case {
    std::string name;
    Kind kind;
    engine::Object* expected;
    // True only where the name is bound to a live object of another kind; an absent, empty or
    // destroyed entry stays silent.
    bool logs;
  };
  const Case cases[] = {
      {"title", Kind::Object, title, false},
      {"title", Kind::SceneObject, title, false},
      {"title", Kind::Button, nullptr, true},  // a plain scene object is not a button
      {"title", Kind::Transform, nullptr, true},
      {"titleTransform", Kind::Transform, title->GetTransform(), false},
      {"ok", Kind::Button, button, false},
      {"ok", Kind::SceneObject, nullptr, true},
      {"Title", Kind::Object, nullptr, false},  // names are exact
      {"", Kind::Button, nullptr, false},
      {"absent", Kind::Button, nullptr, false},
      {"gone", Kind::SceneObject, nullptr, false},  // destroyed objects read as null
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each row keeps the counts separate, so repeated names such as \"title\" do
    // not add up.
    LogCapture log;
    engine::Object* found = nullptr;
    switch (c.kind) {
      // The untyped overload does no cast, so it accepts whatever kind is bound.
      case Kind::Object: found = binder->GetObj(c.name); break;
      case Kind::SceneObject: found = binder->GetObj<engine::SceneObject>(c.name); break;
      case Kind::Transform: found = binder->GetObj<engine::Transform>(c.name); break;
      case Kind::Button: found = binder->GetObj<FakeButton>(c.name); break;
    }
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(log.Count("PrefabBinder GetObj name = " + c.name), c.logs ? 1 : 0);
  }
  engine::DestroyImmediate(root);
}

TEST(PrefabBinderTest, MapIsBuiltOnceAndRepeatedNamesBindNothing) {
  engine::SceneObject* root = engine::SceneObject::Create("Panel");
  engine::SceneObject* a = engine::SceneObject::Create("A", root->GetTransform());
  engine::SceneObject* b = engine::SceneObject::Create("B", root->GetTransform());
  auto* binder = root->AddComponent<PrefabBinder>();
  binder->items = {{"a", a}, {"twice", a}, {"twice", b}};
  LogCapture log;
  // Asking for \"a\" builds the whole map, so the repeated name is reported although nobody has
  // asked for it yet.
  EXPECT_EQ(binder->GetObj("a"), a);
  EXPECT_EQ(log.Count("PrefabBinder GetObj name = twice"), 1);
  EXPECT_EQ(binder->GetObj("twice"), nullptr);
  // The untyped lookup above returned null silently; this typed one logs, taking the count from 1
  // at build time to 2.
  EXPECT_EQ(binder->GetObj<engine::SceneObject>("twice"), nullptr);
  EXPECT_EQ(log.Count("PrefabBinder GetObj name = twice"), 2);
  binder->items.push_back({"late", b});  // after the first lookup: not seen
  EXPECT_EQ(binder->GetObj("late"), nullptr);
  engine::DestroyImmediate(root);
}

// A ref without a component binds the scene object itself, and one with a component binds that
// component on it. Both names must therefore lead to the same \"Title\" object.
TEST(PrefabBinderTest, BindingsInATemplatePointAtTheClone) {
  RegisterResourceTypes();
  auto parsed = engine::ObjectTemplate::ParseText(R"({"template":1,"root":{"name":"Panel",
      "components":[{"type":"PrefabBinder","fields":{"items":[
        {"name":"title","obj":{"ref":"Title"}},
        {"name":"titleTransform","obj":{"ref":"Title","component":"engine.Transform"}}]}}],
      "children":[{"name":"Title"}]}})");
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  auto clone = engine::Instantiate(*parsed);
  ASSERT_TRUE(clone.Ok()) << clone.Error();
  auto* binder = (*clone)->GetComponent<PrefabBinder>();
  ASSERT_NE(binder, nullptr);
  auto* title = binder->GetObj<engine::SceneObject>("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Name(), "Title");
  // The parent is what ties the result to this clone; the name alone would also match an object
  // from elsewhere.
  EXPECT_EQ(title->GetTransform()->Parent(), (*clone)->GetTransform());
  EXPECT_EQ(binder->GetObj<engine::Transform>("titleTransform"), title->GetTransform());
  engine::DestroyImmediate(*clone);
}

TEST(PrefabBinderTest, BindsTheControlsOfAUiTemplate) {
  engine::testing::UiHarness ui;
  RegisterResourceTypes();
  auto parsed = engine::ObjectTemplate::ParseText(R"({"template":1,"root":{"name":"Panel",
      "components":[{"type":"engine.ui.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}},
        {"type":"PrefabBinder","fields":{"items":[
          {"name":"ok","obj":{"ref":"Ok","component":"engine.ui.Button"}},
          {"name":"volume","obj":{"ref":"Volume","component":"engine.ui.Slider"}}]}}],
      "children":[
        {"name":"Ok","components":[{"type":"engine.ui.RectTransform","fields":{"anchoredPosition":[0,0],"sizeDelta":[200,80]}},
          {"type":"engine.ui.Image"},{"type":"engine.ui.Button"}]},
        {"name":"Volume","components":[{"type":"engine.ui.RectTransform"},{"type":"engine.ui.Slider","fields":{"value":0.5}}]}]}})");
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  // Cloned under the harness root so that the controls take part in its layout and receive its
  // pointer input. The panel's anchors run from 0 to 1 with no extra size, so it fills that root.
  auto clone = engine::Instantiate(*parsed, &ui.Root());
  ASSERT_TRUE(clone.Ok()) << clone.Error();
  auto* binder = (*clone)->GetComponent<PrefabBinder>();
  ASSERT_NE(binder, nullptr);
  auto* ok = binder->GetObj<engine::ui::Button>("ok");
  ASSERT_NE(ok, nullptr);
  int clicks = 0;
  ok->onClick.AddListener([&] { ++clicks; });
  // The button is 200 by 80 at offset 0,0, and the tap has to land inside it for the listener to
  // run.
  ui.Tap({640, 360});
  EXPECT_EQ(clicks, 1) << "the bound button is the live one under the pointer";
  auto* volume = binder->GetObj<engine::ui::Slider>("volume");
  ASSERT_NE(volume, nullptr);
  // The value 0.5 is set in the template, so reading it back shows that the field reached the
  // bound slider.
  EXPECT_FLOAT_EQ(volume->Value(), 0.5f);
  LogCapture log;
  // The name is bound, but to a button, so the cast to a slider fails and is logged once.
  EXPECT_EQ(binder->GetObj<engine::ui::Slider>("ok"), nullptr);
  EXPECT_EQ(log.Count("PrefabBinder GetObj name = ok"), 1);
}

}  // namespace
