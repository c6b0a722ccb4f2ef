/*
 * Builds small scenes of colliders and asks Physics2D::OverlapPoint which object lies under a
 * point, comparing by object name. One test covers geometry under offset, rotation and scale; the
 * other covers depth order and how colliders leave the query.
 */
#include "engine/input/collider_2d.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

class Collider2DTest : public ::testing::Test {
 protected:
  // Queries scan a process-wide list, so the engine is reset before each test as well as after it.
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }

  static BoxCollider2D* Box(const char* name, Vector3 position, Vector2 size) {
    SceneObject* object = SceneObject::Create(name);
    object->GetTransform()->SetPosition(position);
    auto* box = object->AddComponent<BoxCollider2D>();
    box->size = size;
    return box;
  }
  static const char* NameAt(Vector2 point) {
    const RaycastHit2D hit = Physics2D::OverlapPoint(point);
    return hit ? hit.collider->GetSceneObject()->Name().c_str() : "";
  }
};

TEST_F(Collider2DTest, ShapesFollowTheirTransformAndEdgesCount) {
  BoxCollider2D* box = Box("Box", {10, 0, 0}, {4, 2});
  // The offset moves the centre to (11, 0), so the box spans x 9 to 13 and y -1 to 1. Its corner
  // (13, 1) counts as a hit.
  box->offset = {1, 0};
  SceneObject* turned = SceneObject::Create("Turned");
  turned->GetTransform()->SetPosition({0, 10, 0});
  turned->GetTransform()->SetLocalEulerAngles({0, 0, 90});
  turned->GetTransform()->SetLocalScale({2, 1, 1});
  turned->AddComponent<BoxCollider2D>()->size = {4, 1};  // 8 by 1, turned upright: 1 wide, 8 tall
  SceneObject* round = SceneObject::Create("Round");
  round->GetTransform()->SetPosition({-10, 0, 0});
  round->AddComponent<CircleCollider2D>()->radius = 2;

  struct Case {
    Vector2 point;
    const char* expected;
  };
  // Turned covers x -0.5 to 0.5 and y 6 to 14. For Round with radius 2, (-8.6, 1.4) is (1.4, 1.4)
  // from the centre, squared 3.92 and within 4, while (-8.5, 1.5) gives 4.5 and misses.
  const Case cases[] = {
      {{11, 0}, "Box"},       {{13, 1}, "Box"},          {{13.01f, 0}, ""},  {{8.99f, 0}, ""},
      {{0, 13.9f}, "Turned"}, {{0.4f, 6.1f}, "Turned"},  {{3, 10}, ""},      {{-10, 2}, "Round"},
      {{-8.6f, 1.4f}, "Round"}, {{-8.5f, 1.5f}, ""},     {{0, 0}, ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(NameAt(c.point), c.expected) << c.point.x << ", " << c.point.y;
}

TEST_F(Collider2DTest, NearestOfOverlappingWinsAndOnlyLiveEnabledCollidersTakePart) {
  BoxCollider2D* back = Box("Back", {0, 0, 5}, {10, 10});
  BoxCollider2D* front = Box("Front", {0, 0, -1}, {2, 2});
  BoxCollider2D* same = Box("SameDepth", {0, 0, -1}, {2, 2});
  // Front and SameDepth tie at z -1, and Front was enabled first. The point (3, 3) is outside
  // both, which reach only 1 from the centre.
  EXPECT_STREQ(NameAt({0, 0}), "Front");
  EXPECT_STREQ(NameAt({3, 3}), "Back");

  // Disabling the component, deactivating its object and destroying the object each take one
  // collider out and uncover the next.
  front->SetEnabled(false);
  EXPECT_STREQ(NameAt({0, 0}), "SameDepth");
  same->GetSceneObject()->SetActive(false);
  EXPECT_STREQ(NameAt({0, 0}), "Back");
  DestroyImmediate(back->GetSceneObject());
  EXPECT_STREQ(NameAt({0, 0}), "");
  EXPECT_TRUE(Collider2D::AllColliders().empty());

  // Non-finite points never hit.
  Box("Huge", {0, 0, 0}, {1e30f, 1e30f});
  // The box reaches 5e29 to each side, so the miss comes from the NaN and not from the box being
  // too small.
  EXPECT_STREQ(NameAt({std::numeric_limits<float>::quiet_NaN(), 0}), "");
}

}  // namespace
}  // namespace engine
