// Transform moves driven by the engine loop itself, through the global manager.
#include "engine/tween/transform_tweens.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// The global manager outlives every test while Engine::Reset drops its loop callback, so each test
// starts by clearing old tweens and registering again.
class TransformTweensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    TweenManager::Global().KillAll();
    TweenManager::Global().Init();  // re-attaches to the loop that Reset cleared
  }
  void TearDown() override {
    // Kills first, so no tween keeps closures over this test's objects or locals into the next
    // one.
    TweenManager::Global().KillAll();
    Engine::Reset();
  }
};

// y runs from 2 to 7: two steps of 0.25 reach half way, 4.5, and two more reach the end. Quarters
// add up exactly in binary, so the fourth step lands on the duration and the final position can be
// compared exactly.
TEST_F(TransformTweensTest, MoveUpFiveOverOneSecondThroughTheFrameLoop) {
  SceneObject* tip = SceneObject::Create("Tip");
  Transform* transform = tip->GetTransform();
  transform->SetPosition({1, 2, 3});
  bool completed = false;
  Vector3 from = transform->Position();
  DOMove(*transform, {from.x, from.y + 5, from.z}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  for (int frame = 0; frame < 2; ++frame) Engine::Step(0.25);
  EXPECT_NEAR(transform->Position().y, 4.5f, 1e-5f);
  for (int frame = 0; frame < 2; ++frame) Engine::Step(0.25);
  EXPECT_EQ(transform->Position(), (Vector3{1, 7, 3}));
  EXPECT_TRUE(completed);
}

// At 0.26 s the move is at 2.6, written as 3, which is 103 in world space under the parent. The
// scale is 1 + 2 * 0.26 = 1.52 and must stay there once the time scale is 0.
TEST_F(TransformTweensTest, LocalMoveSnapsScaleFollowsTimeScale) {
  SceneObject* parent = SceneObject::Create("Parent");
  parent->GetTransform()->SetPosition({100, 0, 0});
  SceneObject* child = SceneObject::Create("Child", parent->GetTransform());
  DOLocalMove(*child->GetTransform(), {10, 0, 0}, 1.0f, true).SetEase(Ease::Linear);
  DOScale(*child->GetTransform(), {3, 3, 3}, 1.0f).SetEase(Ease::Linear);
  Engine::Step(0.26);
  EXPECT_EQ(child->GetTransform()->LocalPosition(), (Vector3{3, 0, 0})) << "2.6 snaps to 3";
  EXPECT_NEAR(child->GetTransform()->Position().x, 103.0f, 1e-4f);
  Time::SetTimeScale(0.0f);
  Engine::Step(0.5);
  EXPECT_NEAR(child->GetTransform()->LocalScale().x, 1.52f, 1e-5f) << "frozen game time";
}

// The object still exists while the second step runs its tweens; the third step finds the target
// lost and kills the move.
TEST_F(TransformTweensTest, DestroyedObjectStopsItsMoves) {
  SceneObject* tip = SceneObject::Create("Tip");
  Tween move = DOMove(*tip->GetTransform(), {0, 5, 0}, 1.0f);
  Engine::Step(0.25);
  EXPECT_TRUE(move.IsActive());
  Destroy(tip);
  Engine::Step(0.25);  // destroyed at the end of this frame
  Engine::Step(0.25);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(TweenManager::Global().ActiveCount(), 0);
}

}  // namespace
}  // namespace engine
