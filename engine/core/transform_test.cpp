/*
 * Builds small hierarchies and checks poses, reparenting, sibling order, lookups and the
 * replacement of a plain transform by a derived one. Expected poses are compared with a small
 * tolerance, since they pass through float rotations. The fixture resets the engine around each
 * test, so root counts and scene-wide searches see only the objects that test created. The later
 * tests go through the world as well, checking activation hooks, ownership of components and
 * survival of a scene load.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1; the
// absolute value accepts both.
void ExpectSameRotation(Quaternion a, Quaternion b) { EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-4f); }

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }

  static Transform* Node(const char* name, Transform* parent = nullptr) {
    return SceneObject::Create(name, parent)->GetTransform();
  }
};

TEST_F(TransformTest, NestedRotationAndScale) {
  Transform* a = Node("A");
  a->SetLocalPosition({1, 0, 0});
  a->SetLocalEulerAngles({0, 90, 0});  // +x turns to -z
  a->SetLocalScale({2, 2, 2});
  Transform* b = Node("B", a);
  b->SetLocalPosition({1, 0, 0});
  b->SetLocalEulerAngles({0, 0, 90});  // +x turns to +y
  b->SetLocalScale({1, 3, 1});

  // B's offset (1, 0, 0) is doubled by A's scale to (2, 0, 0), turned to (0, 0, -2), then moved by
  // A's position to (1, 0, -2).
  ExpectNear(b->Position(), {1, 0, -2});
  ExpectNear(b->LossyScale(), {2, 6, 2});
  ExpectSameRotation(b->Rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(0, 0, 90));
  // A point one unit along B's x: B's rotation makes it +y, scaled by A.
  ExpectNear(b->TransformPoint({1, 0, 0}), {1, 2, -2});
  ExpectNear(b->InverseTransformPoint({1, 2, -2}), {1, 0, 0});
  ExpectNear(b->TransformDirection({1, 0, 0}), {0, 1, 0});
  ExpectNear(b->InverseTransformDirection({0, 1, 0}), {1, 0, 0});
  // B's scale makes the vector 3 long and A's uniform 2 makes it 6. A uniform scale gives the same
  // result before or after a rotation, so the expected value can apply the 6 up front.
  ExpectNear(b->TransformVector({0, 1, 0}), Quaternion::Euler(0, 90, 0) * (b->LocalRotation() * Vector3{0, 6, 0}));

  b->SetPosition({5, 5, 5});
  ExpectNear(b->Position(), {5, 5, 5});
  b->SetRotation(Quaternion::Euler(10, 20, 30));
  ExpectSameRotation(b->Rotation(), Quaternion::Euler(10, 20, 30));
}

TEST_F(TransformTest, ReparentKeepsWorldPoseWhenAsked) {
  Transform* parent = Node("Parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  Transform* child = Node("Child");
  child->SetLocalPosition({1, 2, 3});
  child->SetLocalEulerAngles({0, 45, 0});

  child->SetParent(parent, true);
  // The parent's move, turn and scale must not show in the child's world pose; the local values
  // absorb them.
  ExpectNear(child->Position(), {1, 2, 3});
  ExpectSameRotation(child->Rotation(), Quaternion::Euler(0, 45, 0));
  ExpectNear(child->LossyScale(), {1, 1, 1});
  ExpectNear(child->LocalScale(), {0.5f, 0.5f, 0.5f});

  child->SetParent(nullptr, true);
  ExpectNear(child->Position(), {1, 2, 3});
  ExpectNear(child->LocalScale(), {1, 1, 1});

  // The detached child's local position is again (1, 2, 3). Keeping it under the parent moves the
  // child in the world: doubled to (2, 4, 6), turned to (6, 4, -2), then shifted to (16, 4, -2).
  child->SetParent(parent, false);
  ExpectNear(child->LocalPosition(), {1, 2, 3});
  ExpectNear(child->Position(), parent->TransformPoint({1, 2, 3}));
}

TEST_F(TransformTest, ParentCycleIsRejected) {
  Transform* a = Node("A");
  Transform* b = Node("B", a);
  Transform* c = Node("C", b);
  EXPECT_THROW(a->SetParent(c), std::invalid_argument);
  // IsChildOf counts the transform itself, so the same check that stops a loop through C also
  // stops self-parenting.
  EXPECT_THROW(a->SetParent(a), std::invalid_argument);
  // The check comes before the links are edited, so a refused call leaves the hierarchy as it was.
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(c->Root(), a);
  EXPECT_TRUE(c->IsChildOf(a));
  EXPECT_FALSE(a->IsChildOf(c));
}

TEST_F(TransformTest, SiblingOrderForChildrenAndRoots) {
  Transform* p = Node("P");
  Transform* x = Node("X", p);
  Transform* y = Node("Y", p);
  Transform* z = Node("Z", p);
  z->SetAsFirstSibling();
  EXPECT_EQ(p->GetChild(0), z);
  EXPECT_EQ(p->GetChild(1), x);
  EXPECT_EQ(y->GetSiblingIndex(), 2);
  // The children are Z, X, Y here. X is taken out and 99 is clamped to 2, the end of the remaining
  // pair, giving Z, Y, X.
  x->SetSiblingIndex(99);
  EXPECT_EQ(x->GetSiblingIndex(), 2);
  EXPECT_EQ(p->GetChild(3), nullptr);
  EXPECT_EQ(p->GetChild(-1), nullptr);

  Transform* q = Node("Q");
  // Q has no parent, so its siblings are the scene's roots, where P comes first.
  EXPECT_EQ(q->GetSiblingIndex(), 1);
  q->SetAsFirstSibling();
  EXPECT_EQ(GetActiveScene().GetRootObjects().front(), q->GetSceneObject());
}

TEST_F(TransformTest, FindByNameAndPath) {
  Transform* a = Node("A");
  Transform* b = Node("B", a);
  Transform* c = Node("C", b);
  Transform* hidden = Node("Hidden", b);
  hidden->GetSceneObject()->SetActive(false);
  Node("Twin", a);
  Node("Twin");

  struct Row {
    const char* path;
    Transform* expected;
  };
  // The rows pin the scene-wide search: a leading slash is accepted, inactive objects are skipped,
  // an empty path or empty name in the middle finds nothing, and of two objects called Twin the
  // nested one under the earlier root wins.
  for (const Row& row : std::initializer_list<Row>{{"A/B/C", c},
                                                   {"/A/B/C", c},
                                                   {"C", c},
                                                   {"A/B", b},
                                                   {"A/B/Hidden", nullptr},
                                                   {"Hidden", nullptr},
                                                   {"A/X", nullptr},
                                                   {"A//B", nullptr},
                                                   {"", nullptr},
                                                   {"Twin", a->Find("Twin")}}) {
    SCOPED_TRACE(row.path);
    SceneObject* found = SceneObject::Find(row.path);
    EXPECT_EQ(found ? found->GetTransform() : nullptr, row.expected);
  }
  EXPECT_EQ(a->Find("B/Hidden"), hidden) << "Transform::Find sees inactive children";
  EXPECT_EQ(a->Find("B/C"), c);
  EXPECT_EQ(a->Find("C"), nullptr) << "only direct children by a single name";
  EXPECT_EQ(c->GetSceneObject()->Path(), "A/B/C");
}

struct Marker : Behaviour {
  int value = 0;
};
// Derives from Marker so that a lookup by the base type must find it too.
struct OtherMarker : Marker {};

TEST_F(TransformTest, ComponentLookups) {
  Transform* root = Node("Root");
  Transform* mid = Node("Mid", root);
  Transform* leaf = Node("Leaf", mid);
  Marker* onMid = mid->GetSceneObject()->AddComponent<Marker>();
  OtherMarker* onLeaf = leaf->GetSceneObject()->AddComponent<OtherMarker>();

  // Both Mid and Leaf hold a match; the one nearer to the root is returned.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), onMid);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), onLeaf);
  EXPECT_EQ(leaf->GetComponentInParent<OtherMarker>(), onLeaf);
  EXPECT_EQ(root->GetSceneObject()->GetComponentsInChildren<Marker>().size(), 2u);
  EXPECT_EQ(FindObjectOfType<OtherMarker>(), onLeaf);
  EXPECT_EQ(FindObjectsOfType<Marker>().size(), 2u);

  // Deactivating Mid makes Leaf inactive in the hierarchy as well, so the default lookups lose
  // both markers, and passing true brings them back.
  mid->GetSceneObject()->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), onMid);
  EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), nullptr);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(true), onLeaf);
}

// Stands in for a rect transform.
struct WideTransform : Transform {
  float width = 0;
  int parentChanges = 0;
  void OnParentChanged() override { ++parentChanges; }
};

TEST_F(TransformTest, DerivedTransformReplacesThePlainOne) {
  Transform* parent = Node("Parent");
  SceneObject* object = SceneObject::Create("Panel", parent);
  Transform* child = Node("Child", object->GetTransform());
  object->GetTransform()->SetLocalPosition({3, 4, 5});
  Ref<Transform> old(object->GetTransform());

  WideTransform* wide = object->AddComponent<WideTransform>();
  // The plain transform was marked destroyed on replacement, so existing Refs to it read null
  // instead of following the new one.
  EXPECT_TRUE(old == nullptr);
  EXPECT_EQ(object->GetTransform(), wide);
  EXPECT_EQ(object->ComponentAt(0), wide);
  EXPECT_EQ(object->GetComponent<Transform>(), wide);
  EXPECT_EQ(wide->Parent(), parent);
  EXPECT_EQ(parent->GetChild(0), wide);
  EXPECT_EQ(child->Parent(), wide);
  ExpectNear(wide->LocalPosition(), {3, 4, 5});
  EXPECT_EQ(child->GetSceneObject()->Path(), "Parent/Panel/Child");

  wide->SetParent(nullptr);
  // Replacement copies the parent link without calling OnParentChanged, so the one call counted
  // here comes from SetParent.
  EXPECT_EQ(wide->parentChanges, 1);
  EXPECT_THROW(object->AddComponent<WideTransform>(), std::invalid_argument);
  EXPECT_THROW(object->AddComponent<Transform>(), std::invalid_argument);
  EXPECT_THROW(object->AddComponent(nullptr), std::invalid_argument);
  auto owned = std::make_unique<Marker>();
  Marker* marker = owned.get();
  object->AddComponent(std::move(owned));
  // This second unique_ptr claims a marker that the panel already owns. AddComponent releases it
  // before throwing; otherwise the marker would be freed twice.
  EXPECT_THROW(child->GetSceneObject()->AddComponent(std::unique_ptr<Component>(marker)), std::invalid_argument);
  EXPECT_THROW(Destroy(wide), std::invalid_argument);
}

TEST_F(TransformTest, ReparentingMovesActivationAndScene) {
  struct Watch : Behaviour {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
  };
  Transform* off = Node("Off");
  off->GetSceneObject()->SetActive(false);
  Transform* kept = Node("Kept");
  DontDestroyOnLoad(kept->GetSceneObject());
  Transform* t = Node("Mover");
  // Adding to an active object enables it at once, so the enable count is already 1 before the
  // moves below.
  Watch* w = t->GetSceneObject()->AddComponent<Watch>();

  t->SetParent(off);
  EXPECT_EQ(w->disables, 1);
  EXPECT_FALSE(t->GetSceneObject()->ActiveInHierarchy());
  t->SetParent(kept);
  EXPECT_EQ(w->enables, 2);
  // A child takes the scene of its new parent, here the one kept across loads.
  EXPECT_EQ(t->GetSceneObject()->GetScene(), &GetPersistentScene());
  LoadScene("Other");
  EXPECT_TRUE(Ref<Watch>(w)) << "moved under a kept object, it survives the load";
  // Detaching adds it to the roots of the scene it is in now, so that scene holds Kept and Mover.
  t->SetParent(nullptr);
  EXPECT_EQ(GetPersistentScene().RootCount(), 2) << "a detached child stays in its scene";
}

}  // namespace
}  // namespace engine
