/*
 * Tests curve evaluation and editing directly on keys built in code. Expected values come from
 * working the cubic by hand at simple points. The tests also pin the behaviour at the edges: times
 * outside the keys, NaN, an empty curve, duplicate times and infinite tangents.
 */
#include "engine/tween/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(AnimationCurveTest, HermiteBetweenKeysWithTangentsPerSecond) {
  AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
  // With flat tangents only the value weights count: 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f) << "smoothstep 3s^2 - 2s^3";
  // Slope 2 over a 2-second segment stays a straight line only if tangents scale by the span.
  AnimationCurve line({{0, 0, 0, 2}, {2, 4, 2, 0}});
  // The midpoint alone would prove nothing, because the two tangent terms cancel there. At 0.5
  // unscaled tangents would give 0.8125 instead of 1.
  for (float t : {0.25f, 0.5f, 1.0f, 1.5f}) EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-6f) << t;
  AnimationCurve three({{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 0, 0, 0}});
  // Exactly on the middle key, which is then the left end of the second segment.
  EXPECT_FLOAT_EQ(three.Evaluate(1.0f), 10.0f);
  EXPECT_FLOAT_EQ(three.Evaluate(2.0f), 5.0f) << "second segment";
}

TEST(AnimationCurveTest, ClampsOutsideTheKeys) {
  // The tangents facing the segment are steep, yet the value must stay flat outside the keys.
  AnimationCurve curve({{1, 3, 0, 5}, {2, 7, 5, 0}});
  EXPECT_EQ(curve.Evaluate(-10.0f), 3.0f);
  EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);
  EXPECT_EQ(curve.Evaluate(2.0f), 7.0f);
  EXPECT_EQ(curve.Evaluate(50.0f), 7.0f);
  EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3.0f);
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
  EXPECT_EQ(AnimationCurve({{4, 9, 1, 1}}).Evaluate(0.0f), 9.0f);
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrderAndRejectsDuplicateTimes) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(1.0f, 1.0f), 0);
  // The earlier time goes in front, so the index is 0 again.
  EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
  EXPECT_EQ(curve.AddKey(0.5f, 2.0f), 1);
  EXPECT_EQ(curve.AddKey(0.5f, 9.0f), -1) << "the time is taken";
  EXPECT_EQ(curve.AddKey(std::nanf(""), 1.0f), -1);
  EXPECT_EQ(curve.AddKey(std::numeric_limits<float>::infinity(), 1.0f), -1);
  ASSERT_EQ(curve.Length(), 3u);
  // Still 2, so the rejected key did not overwrite the value 9.0 was meant for.
  EXPECT_EQ(curve[1].value, 2.0f);
  curve.RemoveKey(1);
  curve.RemoveKey(7);  // out of range: nothing
  EXPECT_EQ(curve.Length(), 2u);
  AnimationCurve unsorted({{2, 2, 0, 0}, {0, 0, 0, 0}, {2, 5, 0, 0}});
  ASSERT_EQ(unsorted.Length(), 2u);
  EXPECT_EQ(unsorted[0].time, 0.0f);
  EXPECT_EQ(unsorted[1].value, 2.0f) << "first key at a time wins";
}

TEST(AnimationCurveTest, InfiniteTangentMakesAStep) {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step({{0, 1, 0, inf}, {1, 5, 0, 0}});
  // The value holds right up to the next key, then jumps.
  EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, Helpers) {
  AnimationCurve linear = AnimationCurve::Linear(0, 10, 2, 20);
  // The slope is 10 / 2 = 5 per second, so half a second adds 2.5 to 10.
  EXPECT_NEAR(linear.Evaluate(0.5f), 12.5f, 1e-5f);
  EXPECT_NEAR(linear.Evaluate(1.5f), 17.5f, 1e-5f);
  EXPECT_EQ(AnimationCurve::Linear(1, 3, 1, 4).Length(), 1u);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Smoothstep at 0.1 is 0.03 - 0.002 = 0.028, below the straight line; at 0.9 it is 0.972, above
  // it.
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
  EXPECT_GT(ease.Evaluate(0.9f), 0.9f);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_EQ(AnimationCurve::Constant(0, 1, 4).Evaluate(0.3f), 4.0f);
}

}  // namespace
}  // namespace engine
