#include "engine/tween/smooth_damp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(SmoothDampTest, OneStepMatchesTheClosedForm) {
  // omega 2, x 1: decay 1 / 2.715; output 1 - 2 * decay, velocity 2 * decay.
  float velocity = 0;
  float out = SmoothDamp(0.0f, 1.0f, velocity, 1.0f, SMOOTH_DAMP_NO_MAX_SPEED, 0.5f);
  EXPECT_NEAR(out, 1.0f - 2.0f / 2.715f, 1e-6f);
  EXPECT_NEAR(velocity, 2.0f / 2.715f, 1e-6f);
  // A speed cap of 1 over a smooth time of 1 limits the change to 1: the same step.
  velocity = 0;
  EXPECT_NEAR(SmoothDamp(0.0f, 100.0f, velocity, 1.0f, 1.0f, 0.5f), out, 1e-6f);
}

TEST(SmoothDampTest, ApproachesWithoutOvershoot) {
  float value = 0, velocity = 0;
  for (int frame = 0; frame < 180; ++frame) {
    float next = SmoothDamp(value, 10.0f, velocity, 0.3f, SMOOTH_DAMP_NO_MAX_SPEED, 1.0f / 60.0f);
    ASSERT_GE(next, value) << "frame " << frame;
    ASSERT_LE(next, 10.0f) << "frame " << frame;
    value = next;
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);
  // Flying at the target fast: stops on it instead of passing.
  velocity = 1000.0f;
  EXPECT_EQ(SmoothDamp(9.0f, 10.0f, velocity, 0.3f, SMOOTH_DAMP_NO_MAX_SPEED, 0.1f), 10.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(SmoothDampTest, ZeroStepKeepsStateAndNeverMakesNaN) {
  float velocity = 3.0f;
  EXPECT_EQ(SmoothDamp(2.0f, 2.0f, velocity, 0.3f, SMOOTH_DAMP_NO_MAX_SPEED, 0.0f), 2.0f);
  EXPECT_EQ(velocity, 3.0f);
  EXPECT_EQ(SmoothDamp(1.0f, 5.0f, velocity, 0.0f, SMOOTH_DAMP_NO_MAX_SPEED, -1.0f), 1.0f);
  float v = 0;
  float out = SmoothDamp(5.0f, 5.0f, v, 0.0f, SMOOTH_DAMP_NO_MAX_SPEED, 0.016f);
  EXPECT_EQ(out, 5.0f);
  EXPECT_FALSE(std::isnan(v));
}

TEST(SmoothDampTest, VectorFollowsTheStraightLineAndMatchesTheFloatForm) {
  Vector3 velocity;
  float scalarVelocity = 0;
  Vector3 out = SmoothDamp(Vector3{}, Vector3{3, 0, 4}, velocity, 1.0f, SMOOTH_DAMP_NO_MAX_SPEED, 0.5f);
  float along = SmoothDamp(0.0f, 5.0f, scalarVelocity, 1.0f, SMOOTH_DAMP_NO_MAX_SPEED, 0.5f);
  EXPECT_NEAR(out.x, along * 0.6f, 1e-5f);
  EXPECT_NEAR(out.z, along * 0.8f, 1e-5f);
  EXPECT_EQ(out.y, 0.0f);
  // Speed cap on the length, not per axis.
  velocity = {};
  Vector3 capped = SmoothDamp(Vector3{}, Vector3{300, 0, 400}, velocity, 1.0f, 5.0f, 0.5f);
  EXPECT_NEAR(capped.Magnitude(), along, 1e-5f);
  // Overshoot is caught along the approach direction.
  velocity = {0, 0, 1000};
  EXPECT_EQ(SmoothDamp(Vector3{0, 0, 9}, Vector3{0, 0, 10}, velocity, 0.3f, SMOOTH_DAMP_NO_MAX_SPEED, 0.1f),
            (Vector3{0, 0, 10}));
  EXPECT_EQ(velocity, Vector3{});
}

}  // namespace
}  // namespace engine
