/*
 * Checks the cubic's coefficients, value and slope, then both conversions to keyframes. The
 * expected numbers come from hand arithmetic or from the static functions of CubicBezierEasing,
 * repeated with the same single and double precision steps as the conversion. Exact comparisons
 * therefore depend on the order of those roundings, while the checks between keys use a tolerance.
 */
#include "framework/tween/cubic_bezier_curve.h"

#include <gtest/gtest.h>

#include "framework/tween/cubic_bezier_easing.h"

namespace Ondrel::Code {
namespace {

TEST(CubicBezierCurveTest, EvaluateSlopeAndCoefficients) {
  // Evenly spaced values make A and B zero and C 3, so the cubic is 3t with slope 3 everywhere.
  auto line = CubicBezierCurve::Build(0, 1, 2, 3);
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.5f);
  EXPECT_FLOAT_EQ(line.GetSlope(0.2f), 3.0f);
  auto smooth = CubicBezierCurve::Build(engine::Vector4{0, 0, 1, 1});
  EXPECT_EQ(smooth, CubicBezierCurve::Build(0, 0, 1, 1));
  // Values 0, 0, 1, 1 give A = -2, B = 3, C = 0, that is 3t^2 - 2t^3.
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 3 * 0.0625f - 2 * 0.015625f);
  EXPECT_FLOAT_EQ(smooth.GetSlope(0.5f), 1.5f);
  // Here A = 22, B = -27, C = 9, D = 1. They sum to 5, which is P3, and small whole numbers are
  // exact in float, so plain equality holds.
  auto c = CubicBezierCurve::Build(1, 4, -2, 5);
  EXPECT_EQ(c.A(), 5 - 3 * -2.0f + 3 * 4.0f - 1);
  EXPECT_EQ(c.B(), 3 * -2.0f - 6 * 4.0f + 3 * 1.0f);
  EXPECT_EQ(c.C(), 3 * 4.0f - 3 * 1.0f);
  EXPECT_EQ(c.D(), 1.0f);
  EXPECT_EQ(c.Evaluate(0.0f), 1.0f);
  EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
  EXPECT_EQ(c.CustomCurve(1.0f, 4.0f, 7, 7), c.Evaluate(0.25f));
}

TEST(CubicBezierCurveTest, TwoKeyCurveMatchesTheBezierAtItsEnds) {
  auto bezier = CubicBezierCurve::Build(2, 5, -1, 4);
  engine::AnimationCurve curve = bezier.Cast2AnimationCurve();
  ASSERT_EQ(curve.Length(), 2u);
  // Start tangent 3 * (5 - 2) = 9, end tangent 3 * (4 - (-1)) = 15.
  EXPECT_EQ(curve[0], (engine::Keyframe{0, 2, 9, 9}));
  EXPECT_EQ(curve[1], (engine::Keyframe{1, 4, 15, 15}));
  // Hermite with tangents 3 (P1 - P0), 3 (P3 - P2) over [0, 1] is the same cubic.
  for (float t : {0.1f, 0.5f, 0.8f}) EXPECT_NEAR(curve.Evaluate(t), bezier.Evaluate(t), 1e-5f) << t;
}

TEST(CubicBezierCurveTest, EasedCastGivesSixteenUnevenKeys) {
  auto bezier = CubicBezierCurve::Build(0, 10, 20, 30);  // value 30 t
  const engine::Vector4 ease{0.42f, 0.0f, 0.58f, 1.0f};
  engine::AnimationCurve curve = bezier.Cast2AnimationCurve(ease);
  ASSERT_EQ(curve.Length(), 16u);
  EXPECT_EQ(curve[0].time, 0.0f);
  EXPECT_EQ(curve[15].time, 1.0f);
  EXPECT_EQ(curve[0].value, 0.0f);
  EXPECT_EQ(curve[15].value, 30.0f);
  float firstGap = curve[1].time - curve[0].time;
  // Keys 7 and 8 lie either side of h = 0.5, where this ease's x rises more slowly: the gap is
  // about 0.058 against 0.081 at the start.
  float middleGap = curve[8].time - curve[7].time;
  EXPECT_GT(std::abs(firstGap - middleGap), 0.01f) << "times are not evenly spaced";
  for (size_t i = 1; i < curve.Length(); ++i) ASSERT_GT(curve[i].time, curve[i - 1].time);
  // Between keys the curve follows the bezier over eased time.
  CubicBezierEasing easing(ease.x, ease.y, ease.z, ease.w);
  for (float x : {0.1f, 0.33f, 0.5f, 0.77f}) {
    float expected = bezier.Evaluate(static_cast<float>(easing.BezierEasing(x)));
    // The keys lie on the eased curve, but the engine interpolates between them, so only closeness
    // is expected, here 0.05 on a range of 30.
    EXPECT_NEAR(curve.Evaluate(x), expected, 0.05f) << x;
  }
  // One key by hand, in the documented precision.
  const double h = static_cast<double>(3.0f * (1.0f / 15.0f));
  // Key 3 has h of about 0.2, so r = 3h^2 - 2h^3 is about 0.104 and the value about 3.12. Its time
  // is about 0.225 and its tangent 30 * 0.96 / 1.0104, about 28.5.
  const auto r = static_cast<float>(CubicBezierEasing::CalcBezier(h, 0.0, 1.0));
  EXPECT_EQ(curve[3].time, static_cast<float>(CubicBezierEasing::CalcBezier(h, double{0.42f}, double{0.58f})));
  EXPECT_EQ(curve[3].value, bezier.Evaluate(r));
  const float tangent = bezier.GetSlope(r) * static_cast<float>(CubicBezierEasing::GetSlope(h, 0.0, 1.0)) /
                        static_cast<float>(CubicBezierEasing::GetSlope(h, double{0.42f}, double{0.58f}));
  EXPECT_EQ(curve[3].inTangent, tangent);
  EXPECT_EQ(curve[3].outTangent, tangent);
}

TEST(CubicBezierCurveTest, EaseOnAnEdgeIsIgnored) {
  auto bezier = CubicBezierCurve::Build(0, 1, 2, 3);
  // The second and third cases sit exactly on the limits, which count as ignored.
  for (engine::Vector4 ease : {engine::Vector4{0, 0, 0.58f, 1}, engine::Vector4{0.001f, 0, 0.5f, 1},
                               engine::Vector4{0.42f, 0, 0.999f, 1}}) {
    EXPECT_EQ(bezier.Cast2AnimationCurve(ease).Keys(), bezier.Cast2AnimationCurve().Keys());
  }
  // Only x1 and x2 decide: a near-diagonal ease that the easing would call linear still casts.
  EXPECT_EQ(bezier.Cast2AnimationCurve({0.25f, 0.255f, 0.75f, 0.755f}).Length(), 16u);
}

}  // namespace
}  // namespace Ondrel::Code
