/*
 * Tests the eases in two ways: properties checked over whole families, and single values worked
 * out by hand. The sweeps sample t in steps of a thousandth and look at end points, monotonic
 * rise, overshoot and range. The name tests guard the pairing between the enum and the name table,
 * which the other tests also use to label their failures.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Walks the enum's integer values, so it picks up a new ease placed between Linear and InOutBounce
// but not one added outside that range. Unset and Custom are left out.
std::vector<Ease> AllEases() {
  std::vector<Ease> eases;
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    eases.push_back(static_cast<Ease>(e));
  }
  return eases;
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (Ease ease : AllEases()) {
    SCOPED_TRACE(EaseName(ease));
    // A tolerance is needed because some formulas reach their ends by cancelling terms, such as
    // -(s + 1) + s + 1 in OutBack, and rounding can leave a trace.
    EXPECT_NEAR(EvaluateEase(ease, 0.0f, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(EvaluateEase(ease, 1.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(EvaluateEase(ease, 2.0f, 2.0f), 1.0f, 1e-6f) << "scaled by duration";
    // Exact equality is fair: halving a float loses nothing here, so both calls see the same
    // ratio.
    EXPECT_EQ(EvaluateEase(ease, 0.7f, 2.0f), EvaluateEase(ease, 0.35f, 1.0f));
    EXPECT_EQ(EvaluateEase(ease, 0.0f, 0.0f), 1.0f) << "no duration means finished";
  }
}

TEST(EaseTest, PolynomialSineExpoAndCircFamiliesRiseMonotonically) {
  // Back and Elastic are absent because they leave the 0..1 range, and Bounce because it falls
  // back between its peaks.
  const Ease monotonic[] = {Ease::Linear,    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,
                            Ease::InQuad,    Ease::OutQuad,   Ease::InOutQuad,  Ease::InCubic,
                            Ease::OutCubic,  Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
                            Ease::InOutQuart, Ease::InQuint,  Ease::OutQuint,   Ease::InOutQuint,
                            Ease::InExpo,    Ease::OutExpo,   Ease::InOutExpo,  Ease::InCirc,
                            Ease::OutCirc,   Ease::InOutCirc};
  for (Ease ease : monotonic) {
    SCOPED_TRACE(EaseName(ease));
    float previous = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
      float value = EvaluateEase(ease, static_cast<float>(i) / 1000.0f, 1.0f);
      // The small slack allows for rounding between neighbouring samples, where flat stretches
      // barely change.
      ASSERT_GE(value, previous - 1e-7f) << "at step " << i;
      ASSERT_LE(value, 1.0f + 1e-6f);
      previous = value;
    }
  }
}

TEST(EaseTest, BackAndElasticOvershootBounceStaysInRange) {
  // Each extreme starts at the opposite end, so the samples must push it past the limits checked
  // below.
  float minInBack = 1, maxOutBack = 0, maxOutElastic = 0, minInElastic = 1;
  for (int i = 0; i <= 1000; ++i) {
    float t = static_cast<float>(i) / 1000.0f;
    minInBack = std::min(minInBack, EvaluateEase(Ease::InBack, t, 1));
    maxOutBack = std::max(maxOutBack, EvaluateEase(Ease::OutBack, t, 1));
    maxOutElastic = std::max(maxOutElastic, EvaluateEase(Ease::OutElastic, t, 1));
    minInElastic = std::min(minInElastic, EvaluateEase(Ease::InElastic, t, 1));
    for (Ease bounce : {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}) {
      float v = EvaluateEase(bounce, t, 1);
      ASSERT_GE(v, -1e-6f) << EaseName(bounce) << " at " << t;
      ASSERT_LE(v, 1.0f + 1e-6f) << EaseName(bounce) << " at " << t;
    }
  }
  // The default overshoot dips to about -0.1 near t = 0.42, so this bound leaves only a little
  // room. OutBack mirrors it, peaking near 1.1.
  EXPECT_LT(minInBack, -0.09f);
  EXPECT_GT(maxOutBack, 1.09f);
  EXPECT_GT(maxOutElastic, 1.1f);
  EXPECT_LT(minInElastic, -0.1f);
  // A larger overshoot goes further.
  EXPECT_LT(EvaluateEase(Ease::InBack, 0.3f, 1, 3.0f), EvaluateEase(Ease::InBack, 0.3f, 1));
}

TEST(EaseTest, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Inputs picked so the answer can be checked by hand: InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2,
  // and OutSine at 1/3 is the sine of 30 degrees. The InOut rows on either side of 0.5 exercise
  // both branches.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutSine, 0.5f, 0.5f},       {Ease::OutSine, 1.0f / 3.0f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},      {Ease::InOutExpo, 0.5f, 0.5f},
      {Ease::InCirc, 0.6f, 0.2f},          {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},   {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EvaluateEase(c.ease, c.t, 1.0f), c.expected, 2e-6f) << EaseName(c.ease) << " at " << c.t;
  }
  // Amplitude 1 and period 0.3 is the classic elastic: a node of the sine at t = period / 4.
  EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.075f, 1.0f, 1.0f, 0.3f), 1.0f, 1e-6f);
  // The same node seen from the other end: 0.925 - 1 - 0.075 = -0.15, half a period, where the
  // sine is 0.
  EXPECT_NEAR(EvaluateEase(Ease::InElastic, 0.925f, 1.0f, 1.0f, 0.3f), 0.0f, 1e-6f);
  // Must match exactly, since 0 is replaced by 0.3 before any arithmetic.
  EXPECT_EQ(EvaluateEase(Ease::OutElastic, 0.3f, 1.0f, 1.0f, 0.0f),
            EvaluateEase(Ease::OutElastic, 0.3f, 1.0f, 1.0f, 0.3f))
      << "period 0 picks 0.3";
}

TEST(EaseTest, NamesCoverTheEnum) {
  EXPECT_EQ(EaseName(Ease::Unset), "Unset");
  // The last ease before Custom; a name missing or added earlier in the table would shift this
  // one.
  EXPECT_EQ(EaseName(Ease::InOutBounce), "InOutBounce");
  EXPECT_EQ(EaseName(Ease::Custom), "Custom");
  EXPECT_EQ(EaseName(static_cast<Ease>(999)), "Unknown");
}

}  // namespace
}  // namespace engine
