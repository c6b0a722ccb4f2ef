#include "framework/tween/cubic_bezier_easing.h"
#include "framework/tween/cubic_bezier_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "engine/tween/tween.h"

namespace Ondrel::Code {
namespace {

// Independent reference: bisect the x-coordinate to 1e-12 and read y there. Valid for
// x1, x2 in [0, 1], where x(t) rises monotonically.
double ExactEase(double x1, double y1, double x2, double y2, double x) {
  auto coord = [](double t, double a1, double a2) {
    double u = 1.0 - t;
    return 3.0 * u * u * t * a1 + 3.0 * u * t * t * a2 + t * t * t;
  };
  double lo = 0.0, hi = 1.0;
  while (hi - lo > 1e-12) {
    double mid = 0.5 * (lo + hi);
    (coord(mid, x1, x2) < x ? lo : hi) = mid;
  }
  return coord(0.5 * (lo + hi), y1, y2);
}

struct TableCase {
  const char* name;
  double x1, y1, x2, y2;
  bool linearShortcut;  // the construction rule picks the linear function
};

double LargestError(const TableCase& c, int inputs, double* atX) {
  CubicBezierEasing easing(c.x1, c.y1, c.x2, c.y2);
  auto ease = easing.GetEaseFunction();
  double maxError = 0.0;
  for (int i = 0; i < inputs; ++i) {
    double x = static_cast<double>(i) / (inputs - 1);
    double error = std::abs(ease(x) - ExactEase(c.x1, c.y1, c.x2, c.y2, x));
    if (error > maxError) maxError = error, *atX = x;
  }
  return maxError;
}

// Outputs at 101 inputs against the exact curve. Where the construction rule takes the
// linear shortcut (a control point on the left or right edge) the result is the input itself,
// visibly away from the real curve: that gap is asserted so that it stays documented. Where
// the solver runs, it agrees with the reference to the reference's own resolution.
TEST(CubicBezierEasingTest, EasingTablesAgainstTheExactCurve) {
  const TableCase cases[] = {
      {"ease", 0.25, 0.1, 0.25, 1.0, false},        {"ease-in", 0.42, 0.0, 1.0, 1.0, true},
      {"ease-out", 0.0, 0.0, 0.58, 1.0, true},      {"ease-in-out", 0.42, 0.0, 0.58, 1.0, false},
      {"back", 0.68, -0.55, 0.27, 1.55, false},     {"linear", 0.0, 0.0, 1.0, 1.0, true},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    CubicBezierEasing easing(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(easing.IsLinear(), c.linearShortcut);
    if (c.linearShortcut) {
      for (int i = 0; i <= 100; ++i) EXPECT_EQ(easing.GetEaseFunction()(i / 100.0), i / 100.0);
    }
    double atX = 0, denseAtX = 0;
    double maxError = LargestError(c, 101, &atX);
    double denseError = LargestError(c, 20001, &denseAtX);
    std::printf("[ easing   ] %-12s largest error %.3e at x = %.2f (20001 inputs: %.3e at x = %.5f)%s\n", c.name,
                maxError, atX, denseError, denseAtX, c.linearShortcut ? " linear shortcut" : "");
    bool exactIsLinear = c.x1 == c.y1 && c.x2 == c.y2;
    if (c.linearShortcut && !exactIsLinear) {
      EXPECT_GT(maxError, 0.18) << "the shortcut departs from the real curve";
    } else {
      EXPECT_LT(maxError, 1e-11);
      EXPECT_LT(denseError, 1e-11);
    }
  }
}

TEST(CubicBezierEasingTest, EndPointsAndInputsOutsideTheRangeComeBackUnchanged) {
  CubicBezierEasing easing(0.42, 0.0, 0.58, 1.0);
  for (double x : {0.0, 1.0, -0.5, 1.5, -1e9}) EXPECT_EQ(easing.BezierEasing(x), x) << x;
  EXPECT_FLOAT_EQ(easing.CustomCurve(1.0f, 2.0f, 99.0f, 99.0f), 0.5f) << "symmetric curve; extra arguments ignored";
}

TEST(CubicBezierEasingTest, LinearShortcutRules) {
  struct Case {
    double x1, y1, x2, y2;
    bool linear;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.58, 1.0, true},       {0.42, 0.0, 1.0, 1.0, true},
      {0.001, 0.5, 0.5, 0.5, true},      {0.5, 0.0, 0.999, 1.0, true},
      {0.25, 0.255, 0.75, 0.755, true},  {0.25, 0.1, 0.25, 1.0, false},
      {0.0011, 0.5, 0.5, 0.5, false},    {0.25, 0.25, 0.75, 0.9, false},
      // 0.00999999 passes the single-precision 0.01 test; 0.0099999999 in double does not.
      {0.5, 0.5 + 0.00999999, 0.5, 0.5, true},
  };
  for (const Case& c : cases) {
    CubicBezierEasing easing(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(easing.IsLinear(), c.linear) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    EXPECT_EQ(easing.SampleValues().size(), c.linear ? 0u : 15u);
  }
  CubicBezierEasing fallback;
  EXPECT_TRUE(fallback.IsLinear());
  EXPECT_EQ(fallback.GetEaseFunction()(0.3), 0.3);
  EXPECT_THROW(fallback.GetTForX(0.3), std::logic_error);
}

TEST(CubicBezierEasingTest, SampleTableAndSolverBranches) {
  CubicBezierEasing easing(0.25, 0.1, 0.25, 1.0);
  ASSERT_EQ(easing.SampleValues().size(), 15u);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(easing.SampleValues()[i], CubicBezierEasing::CalcBezier(i * (1.0 / 14.0), 0.25, 0.25));
  }
  EXPECT_EQ(easing.SampleValues()[14], 1.0);
  // Newton branch: the solved parameter reproduces x closely.
  double t = easing.GetTForX(0.3);
  EXPECT_NEAR(CubicBezierEasing::CalcBezier(t, 0.25, 0.25), 0.3, 1e-6);

  // x(t) = 0.5 + 4 (t - 0.5)^3 for control x values 1 and 0: the slope vanishes at t = 0.5.
  CubicBezierEasing flat(1.0, 0.0, 0.0, 1.0);
  ASSERT_FALSE(flat.IsLinear());
  double guess = flat.GetTForX(0.5);
  EXPECT_NEAR(guess, 0.5, 1e-12) << "slope below 0.0001: the table guess itself";
  // Guess near t = 0.505 has slope 3e-4: binary subdivision within the guess's interval.
  const double x = 0.5001021;
  double intervalStart = 7 * CubicBezierEasing::KSampleStepSize;
  double viaSubdivision = CubicBezierEasing::BinarySubdivide(x, intervalStart, intervalStart + 1.0 / 14.0, 1.0, 0.0);
  EXPECT_NEAR(flat.GetTForX(x), viaSubdivision, 1e-9);
  EXPECT_GT(flat.GetTForX(x), intervalStart);
}

TEST(CubicBezierEasingTest, SubdivisionAndNewtonRespectTheirLimits) {
  // 8 halvings of [0, 1] cannot get closer than 1/256 in t.
  double t = CubicBezierEasing::BinarySubdivide(0.3, 0.0, 1.0, 0.0, 1.0);  // x(t) = 3t^2 - 2t^3
  EXPECT_NEAR(CubicBezierEasing::CalcBezier(t, 0.0, 1.0), 0.3, 1.0 / 256.0 * 1.5);
  // A slope under 0.001 at the guess stops Newton at once.
  EXPECT_EQ(CubicBezierEasing::NewtonRaphsonIterate(0.7, 0.5, 1.0, 0.0), 0.5);
  EXPECT_EQ(CubicBezierEasing::LinearEasing(0.25), 0.25);
  // The coefficients are the power form of the Bernstein polynomial; the slope its derivative.
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    double u = 1.0 - t;
    EXPECT_NEAR(CubicBezierEasing::CalcBezier(t, 0.1, 0.7), 3 * u * u * t * 0.1 + 3 * u * t * t * 0.7 + t * t * t, 1e-15);
    double h = 1e-6;
    double numeric = (CubicBezierEasing::CalcBezier(t + h, 0.1, 0.7) - CubicBezierEasing::CalcBezier(t - h, 0.1, 0.7)) / (2 * h);
    EXPECT_NEAR(CubicBezierEasing::GetSlope(t, 0.1, 0.7), numeric, 1e-8);
  }
}

// A tween of duration 0 asks the ease at time 0 over duration 0; dividing gave NaN on the
// linear shortcut and a point near the start on a solved curve.
TEST(CubicBezierEasingTest, ANonPositiveDurationIsComplete) {
  const CubicBezierEasing easings[] = {CubicBezierEasing(), CubicBezierEasing(0.0, 0.0, 0.58, 1.0),
                                       CubicBezierEasing(0.42, 0.0, 0.58, 1.0)};
  const CubicBezierCurve curve = CubicBezierCurve::Build(0.0f, 2.0f, -1.0f, 5.0f);
  for (float duration : {0.0f, -0.0f, -1.0f, std::nanf("")}) {
    for (const CubicBezierEasing& easing : easings) {
      EXPECT_EQ(easing.CustomCurve(0.0f, duration, 0, 0), 1.0f) << duration << " linear " << easing.IsLinear();
      EXPECT_EQ(easing.CustomEase()(0.0f, duration, 0, 0), 1.0f) << duration;
    }
    EXPECT_EQ(curve.CustomCurve(0.0f, duration, 0, 0), 5.0f) << duration;
  }

  engine::TweenManager tweens;
  float value = 0;
  tweens.To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.0f).SetEase(easings[2].CustomEase());
  tweens.Update(0.016f, 0.016f);
  EXPECT_EQ(value, 10.0f);
}

// The ease function is handed to tweens and the script, which may keep it past the easing.
TEST(CubicBezierEasingTest, TheEaseFunctionOwnsItsCurve) {
  auto easing = std::make_unique<CubicBezierEasing>(0.25, 0.1, 0.25, 1.0);
  const double expected = easing->BezierEasing(0.3);
  CubicBezierEasing::CustomEaseFunction ease = easing->GetEaseFunction();
  easing.reset();
  // Memory of the old object is reused, so a callback still bound to it reads other values.
  auto other = std::make_unique<CubicBezierEasing>(0.9, 0.0, 0.95, 0.1);
  EXPECT_EQ(ease(0.3), expected);
}

TEST(CubicBezierEasingTest, CopiesBindTheirOwnFunctionAndTheTweenCallbackOutlivesTheEasing) {
  auto easing = std::make_unique<CubicBezierEasing>(0.68, -0.55, 0.27, 1.55);
  CubicBezierEasing copy = *easing;
  engine::EaseFunction ease = easing->CustomEase();
  const float expected = easing->CustomCurve(0.3f, 1.0f, 0, 0);
  easing.reset();
  EXPECT_EQ(copy.GetEaseFunction()(0.3), copy.BezierEasing(0.3));
  EXPECT_EQ(ease(0.3f, 1.0f, 0, 0), expected);

  engine::TweenManager tweens;
  float value = 0;
  tweens.To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 2.0f).SetEase(ease);
  tweens.Update(0.6f, 0.6f);
  EXPECT_FLOAT_EQ(value, 10.0f * expected);
  EXPECT_LT(expected, 0.0f) << "this curve dips below its start early on";
}

}  // namespace
}  // namespace Ondrel::Code
