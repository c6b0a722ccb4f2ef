/*
 * Checks how object templates are saved, loaded, cloned and refused, using real scene trees.
 * BuildTree makes a tree with two children of one name, a reference cycle, an inactive branch and
 * one link to the outside. ExpectWiredInside checks what a loaded copy and a live clone have in
 * common, and the tests add what differs, the fate of the outside link. The fixture resets the
 * engine around each test, so object counts start from an empty scene.
 */
#include "engine/core/object_template.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"

namespace object_template_test {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::TypeBuilder;
using engine::TypeInfo;
using engine::TypeTag;

struct BinderItem {
  std::string name;
  Ref<engine::Object> obj;
};

// Holds references in the shapes a template must rewire: to an object, to a component of its own
// type, to a transform, in a list of mixed targets and in structs inside a list. The two members
// after these are not registered in Reflect, so they are not copied.
class Health : public engine::Behaviour {
 public:
  float hp = 10;
  Ref<SceneObject> target;
  Ref<Health> buddy;
  Ref<Transform> anchor;
  std::vector<Ref<engine::Object>> items;
  std::vector<BinderItem> binder;

  int awakeCount = 0;
  // -1 means no Awake yet or no buddy in it. The trees here use positive hp values, so it cannot
  // be mistaken for one read from a buddy.
  float buddyHpAtAwake = -1;

 protected:
  void Awake() override {
    ++awakeCount;
    // Reads another object's field during the hook, which shows whether the hook waited for the
    // whole copy. Run too early, it would record -1 or the default 10.
    buddyHpAtAwake = buddy ? buddy->hp : -1;
  }
};

// Its setter fails, so an instantiation that sets it must be undone.
class Fragile : public engine::Behaviour {
 public:
  // Static, because the instances it counts are gone by the time the test looks. The fixture does
  // not reset it, so a test must set it to zero first.
  static inline int s_awakes = 0;
  int Level() const { return m_level; }
  void SetLevel(int level) {
    // Levels up to 3 pass. Parsing checks only the kind of the value and never calls this setter,
    // so a level of 5 parses and throws once it is set on the copy.
    if (level > 3) throw std::runtime_error("level " + std::to_string(level) + " too high");
    m_level = level;
  }

 protected:
  void Awake() override { ++s_awakes; }

 private:
  int m_level = 0;
};

const TypeInfo& Reflect(TypeTag<BinderItem>) {
  static const TypeInfo& type = TypeBuilder<BinderItem>("test.BinderItem")
                                    .Field("name", &BinderItem::name)
                                    .Field("obj", &BinderItem::obj)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Health>) {
  // The static makes registration happen on the first call only. The strings are the names used in
  // the JSON, so the documents in the tests below depend on them.
  static const TypeInfo& type = TypeBuilder<Health>("test.Health")
                                    .Base<engine::Behaviour>()
                                    .Field("hp", &Health::hp)
                                    .Field("target", &Health::target)
                                    .Field("buddy", &Health::buddy)
                                    .Field("anchor", &Health::anchor)
                                    .Field("items", &Health::items)
                                    .Field("binder", &Health::binder)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Fragile>) {
  // "level" is bound to the setter and not to m_level, which is what lets a field of a valid
  // template fail during instantiation.
  static const TypeInfo& type = TypeBuilder<Fragile>("test.Fragile")
                                    .Base<engine::Behaviour>()
                                    .Property("level", &Fragile::Level, &Fragile::SetLevel)
                                    .Register();
  return type;
}

struct Templates : ::testing::Test {
  void SetUp() override {
    engine::Engine::Reset();
    engine::RegisterTypes<BinderItem, Health, Fragile>();
  }
  void TearDown() override { engine::Engine::Reset(); }

  static int ObjectCount() {
    int n = 0;
    engine::ForEachSceneObject([&](SceneObject&) { ++n; }, true);
    return n;
  }
  static SceneObject* Child(SceneObject* o, int i) { return o->GetTransform()->GetChild(i)->GetSceneObject(); }
};

// Panel (Health) with children Label, Label (same name) and, under the first, an inactive Deep.
struct Tree {
  SceneObject* panel;
  SceneObject* label;
  SceneObject* twin;
  SceneObject* deep;
  SceneObject* outside;
};

Tree BuildTree() {
  Tree t;
  // A root of its own beside Panel, so no path from Panel can reach it.
  t.outside = SceneObject::Create("Outside");
  t.panel = SceneObject::Create("Panel");
  t.label = SceneObject::Create("Label", t.panel->GetTransform());
  t.twin = SceneObject::Create("Label", t.panel->GetTransform());
  t.deep = SceneObject::Create("Deep", t.label->GetTransform());
  // Switched off so that the Health added below must not wake in a copy either; ExpectWiredInside
  // expects its awakeCount to be 0.
  t.deep->SetActive(false);
  t.label->GetTransform()->SetLocalPosition({1, 2, 3});
  t.panel->SetTag("UI");
  auto* root = t.panel->AddComponent<Health>();
  auto* labelHealth = t.label->AddComponent<Health>();
  auto* twinHealth = t.twin->AddComponent<Health>();
  auto* deepHealth = t.deep->AddComponent<Health>();
  // The four hp values 5, 7, 9 and 1 differ from each other and from the default 10, so a value
  // that was lost or landed on the wrong object shows up.
  root->hp = 5;
  root->target = t.label;
  root->buddy = labelHealth;
  root->anchor = t.label->GetTransform();
  // The last entry is the only link that leaves the tree. A saved template turns it into null, a
  // live clone keeps it.
  root->items = {t.twin, twinHealth, t.outside};
  // References inside structs inside a list, one to an object two levels down and one back to the
  // component that holds the list.
  root->binder = {{"deep", t.deep}, {"self", root}};
  labelHealth->hp = 7;
  labelHealth->buddy = root;  // a cycle
  twinHealth->hp = 9;
  twinHealth->target = t.twin;
  deepHealth->hp = 1;
  deepHealth->SetEnabled(false);
  return t;
}

// Every reference of a copy of BuildTree's panel points into that copy.
void ExpectWiredInside(SceneObject* copy) {
  // A failed ASSERT returns from this helper only; the test that called it goes on.
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Panel(Clone)");
  EXPECT_EQ(copy->Tag(), "UI");
  // Fetched by position, because both children are called Label and a lookup by name could not
  // tell them apart.
  SceneObject* label = copy->GetTransform()->GetChild(0)->GetSceneObject();
  SceneObject* twin = copy->GetTransform()->GetChild(1)->GetSceneObject();
  SceneObject* deep = label->GetTransform()->GetChild(0)->GetSceneObject();
  auto* root = copy->GetComponent<Health>();
  auto* labelHealth = label->GetComponent<Health>();
  auto* twinHealth = twin->GetComponent<Health>();
  auto* deepHealth = deep->GetComponent<Health>();
  ASSERT_TRUE(root && labelHealth && twinHealth && deepHealth);
  EXPECT_EQ(root->hp, 5);
  EXPECT_EQ(root->target.Get(), label);
  EXPECT_EQ(root->buddy.Get(), labelHealth);
  EXPECT_EQ(root->anchor.Get(), label->GetTransform());
  // The third entry counts even when it was saved as null, so the list keeps its length. Its value
  // depends on how the copy was made and is left to the caller.
  ASSERT_EQ(root->items.size(), 3u);
  EXPECT_EQ(root->items[0].Get(), twin);
  EXPECT_EQ(root->items[1].Get(), twinHealth);
  ASSERT_EQ(root->binder.size(), 2u);
  EXPECT_EQ(root->binder[0].name, "deep");
  EXPECT_EQ(root->binder[0].obj.Get(), deep);
  EXPECT_EQ(root->binder[1].obj.Get(), root);
  EXPECT_EQ(labelHealth->buddy.Get(), root);
  EXPECT_EQ(twinHealth->target.Get(), twin);
  EXPECT_EQ(label->GetTransform()->LocalPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_FALSE(deep->ActiveSelf());
  EXPECT_FALSE(deepHealth->Enabled());
  EXPECT_EQ(deepHealth->awakeCount, 0);  // inactive: never woke
  // Hooks ran once the whole copy existed: Awake already saw its buddy's value.
  EXPECT_EQ(root->awakeCount, 1);
  // 7 is the label's hp from the template, not the default, so both the reference and the other
  // object's field were in place before this Awake.
  EXPECT_EQ(root->buddyHpAtAwake, 7);
  // The cycle tests the other direction as well. Whichever of the two wakes first, it must find
  // the other's fields set, so no order of building and waking object by object could pass both
  // checks.
  EXPECT_EQ(labelHealth->buddyHpAtAwake, 5);
}

// Goes through text and then instantiates one loaded template twice, which also shows that making
// a copy does not use up or change the template.
TEST_F(Templates, SavedTreeInstantiatesTwiceWithReferencesRepointed) {
  Tree tree = BuildTree();
  auto saved = engine::ObjectTemplate::FromLive(*tree.panel);
  ASSERT_TRUE(saved.Ok()) << saved.Error();
  std::string text = saved->Text();
  // Twin shares its name with its sibling, so a reference to it can be written only by position,
  // and it is child number 1.
  EXPECT_NE(text.find("\"#1\""), std::string::npos) << "the second Label needs an index path:\n" << text;

  auto loaded = engine::ObjectTemplate::ParseText(text);
  ASSERT_TRUE(loaded.Ok()) << loaded.Error();
  SceneObject* canvas = SceneObject::Create("Canvas");
  auto first = engine::Instantiate(*loaded, canvas->GetTransform());
  auto second = engine::Instantiate(*loaded, canvas->GetTransform());
  ASSERT_TRUE(first.Ok()) << first.Error();
  ASSERT_TRUE(second.Ok()) << second.Error();
  // The copies must be separate objects. Each is then checked alone, so a reference from the
  // second into the first would fail.
  EXPECT_NE(*first, *second);
  EXPECT_EQ((*first)->GetTransform()->Parent(), canvas->GetTransform());
  ExpectWiredInside(*first);
  ExpectWiredInside(*second);
  // The reference to an object outside the saved tree was saved as null.
  EXPECT_EQ((*first)->GetComponent<Health>()->items[2], nullptr);
  // The original is untouched.
  EXPECT_EQ(tree.panel->GetComponent<Health>()->buddy.Get(), tree.label->GetComponent<Health>());
  // The saved document reads back to the same document.
  EXPECT_EQ(engine::ObjectTemplate::FromLive(**first)->Json()["root"]["children"], saved->Json()["root"]["children"]);
}

// The overload for live objects saves with external links kept and never goes through text, so the
// link to Outside survives, unlike in the test above.
TEST_F(Templates, CloningALiveTreeKeepsOutsideReferences) {
  Tree tree = BuildTree();
  auto clone = engine::Instantiate(*tree.panel);
  ASSERT_TRUE(clone.Ok()) << clone.Error();
  ExpectWiredInside(*clone);
  // Outside was not part of the cloned tree, so original and clone share the same object.
  EXPECT_EQ((*clone)->GetComponent<Health>()->items[2].Get(), tree.outside);
  EXPECT_EQ((*clone)->GetTransform()->Parent(), nullptr);
}

TEST_F(Templates, MalformedTemplatesNameTheNode) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The rows go from broken text through document, node and component errors to field values and
  // references. In the "#3" row the node has no children, so index 3 is out of range. In the row
  // with "index" 1 the node has a single Health, which is number 0, so number 1 is not found.
  // 4e999 is well-formed JSON but too large for a double, hence a different exception than for
  // cut-off text.
  const Case cases[] = {
      {R"({"template":1,"root":)", "template: [json.exception.parse_error"},
      {R"({"template":1,"root":{"name":"A","layer":4e999}})", "template: [json.exception.out_of_range.406]"},
      {R"([])", "template: expected a JSON object, got a JSON array"},
      {R"({"root":{"name":"A"}})", "\"template\" must be 1"},
      {R"({"template":2,"root":{"name":"A"}})", "\"template\" must be 1"},
      {R"({"template":1})", "missing \"root\""},
      {R"({"template":1,"root":{"name":"A"},"extra":0})", "unknown key 'extra'"},
      {R"({"template":1,"root":{"name":5}})", "node '' (root): \"name\" must be a string"},
      {R"({"template":1,"root":{"name":"A","children":[{"name":"B"},{"name":"C","colour":1}]}})",
       "node 'A/C' (root.children[1]): bad key 'colour'"},
      {R"({"template":1,"root":{"name":"A","children":{}}})", "node 'A' (root): bad key 'children' (a JSON object)"},
      {R"({"template":1,"root":{"name":"A","layer":40}})", "bad key 'layer'"},
      {R"({"template":1,"root":{"name":"A","children":[{"name":"Bad","components":[{"type":"game.Nope"}]}]}})",
       "node 'A/Bad' (root.children[0].components[0]): unknown type 'game.Nope'"},
      {R"({"template":1,"root":{"name":"A","components":[{"fields":{}}]}})", "a component needs \"type\""},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"engine.SceneObject"}]}})",
       "type 'engine.SceneObject' is not a component"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"engine.Behaviour"}]}})",
       "type 'engine.Behaviour' cannot be created"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"engine.Transform"},{"type":"engine.Transform"}]}})",
       "a second transform"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"speed":1}}]}})",
       "node 'A' (root): unknown field 'test.Health.speed'"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"engine.Transform","fields":{"childCount":1}}]}})",
       "field 'engine.Transform.childCount' is read-only"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"hp":"x"}}]}})",
       "field 'test.Health.hp': expected Float, got String \"x\""},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"engine.Transform","fields":{"localPosition":[1,2]}}]}})",
       "field 'engine.Transform.localPosition': expected Vector3 as an array of 3 numbers"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"target":{"ref":"Nope"}}}]}})",
       "reference path 'Nope' not found in the template"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"target":{"ref":"#3"}}}]}})",
       "reference path '#3' not found"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"target":{"ref":"A//B"}}}]}})",
       "empty segment"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"buddy":{"ref":""}}}]}})",
       "reference '' is a engine.SceneObject, expected Ref<test.Health>"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"buddy":{"ref":"","component":"test.Health","index":1}}}]}})",
       "no test.Health #1 on node 'A'"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"buddy":{"ref":"","component":"engine.Transform"}}}]}})",
       "is a engine.Transform, expected Ref<test.Health>"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"target":{"path":"x"}}}]}})",
       "bad reference key 'path'"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"items":[{"external":0}]}}]}})",
       "field 'test.Health.items': [0]: external reference 0 is only valid in the process that saved it"},
      {R"({"template":1,"root":{"name":"A","components":[{"type":"test.Health","fields":{"binder":[{"name":"x","obj":{"ref":"Gone"}}]}}]}})",
       "field 'test.Health.binder': [0].obj: reference path 'Gone' not found"},
  };
  for (const Case& c : cases) {
    auto parsed = engine::ObjectTemplate::ParseText(c.json);
    // Ends the test if a document parses, so Error() below is read only from a failed result.
    ASSERT_FALSE(parsed.Ok()) << c.json;
    // Matches a part of the message, so a row can leave out the JSON library's wording or the node
    // prefix and fix only what it is about.
    EXPECT_NE(parsed.Error().find(c.error), std::string::npos) << c.json << "\n  error: " << parsed.Error();
  }
  // Parsing builds nodes and not scene objects, so the scene must still be empty after all these
  // documents.
  EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(Templates, AFailedInstantiationLeavesNothingBehind) {
  // Ok takes level 2, then Broken fails on 5. By that time the whole tree exists and one component
  // is already set, so there is something to undo.
  auto parsed = engine::ObjectTemplate::ParseText(R"({"template":1,"root":{"name":"A","children":[
      {"name":"Ok","components":[{"type":"test.Fragile","fields":{"level":2}}]},
      {"name":"Broken","components":[{"type":"test.Fragile","fields":{"level":5}}]}]}})");
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  Fragile::s_awakes = 0;
  auto made = engine::Instantiate(*parsed);
  ASSERT_FALSE(made.Ok());
  // Instantiate supplies the node path, and the setter's exception text comes through at the end.
  EXPECT_EQ(made.Error(), "Instantiate: node 'A/Broken': test.Fragile.level: level 5 too high");
  EXPECT_EQ(ObjectCount(), 0);
  // Ok was filled without an error but must not have woken either, since hooks wait for the whole
  // copy.
  EXPECT_EQ(Fragile::s_awakes, 0);
  engine::Engine::Step(0.02);  // the undone copy is freed at frame end without incident
  EXPECT_EQ(ObjectCount(), 0);
}

}  // namespace object_template_test
