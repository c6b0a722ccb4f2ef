/*
 * Computes eased progress for the built-in eases and gives each its name. EvaluateEase turns time
 * and duration into a ratio t and picks a formula; the elastic and bounce families go through
 * helpers, with the In and InOut bounces built from OutBounce. Nothing here keeps state. The ratio
 * is not clamped, so callers that pass a time outside the cycle get whatever the chosen formula
 * gives there. EaseName depends on its table following the enum's order.
 */
#include "engine/tween/ease.h"

#include <cmath>

namespace engine {
namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float HALF_PI = PI * 0.5f;
constexpr float TWO_PI = PI * 2.0f;

// Four parabolas of equal curvature, each shifted to its own centre and lifted to its own low
// point. They meet at height 1: the second spans 0.5 / 2.75 either side of its centre, adding
// 7.5625 * (0.5 / 2.75)^2 = 0.25 to 0.75.
float OutBounce(float t) {
  constexpr float N1 = 7.5625f;
  constexpr float D1 = 2.75f;
  if (t < 1.0f / D1) return N1 * t * t;
  if (t < 2.0f / D1) {
    t -= 1.5f / D1;
    return N1 * t * t + 0.75f;
  }
  if (t < 2.5f / D1) {
    t -= 2.25f / D1;
    return N1 * t * t + 0.9375f;
  }
  t -= 2.625f / D1;
  return N1 * t * t + 0.984375f;
}

// Amplitudes below 1 cannot reach the end points, so they are raised to 1 (the classic rule).
float ElasticPhase(float amplitude, float period, float& a) {
  // A quarter period is also what the general formula gives for amplitude 1, since asin(1) is a
  // quarter turn.
  if (amplitude < 1.0f) {
    a = 1.0f;
    return period / 4.0f;
  }
  a = amplitude;
  // This shift makes amplitude * sin(s * TWO_PI / period) equal 1, which lets the curves meet
  // their end values. The amplitude is at least 1 here, so asin stays in its domain.
  return period / TWO_PI * std::asin(1.0f / amplitude);
}

float InElastic(float t, float amplitude, float period) {
  // The formula leaves a small remainder at this end, because its envelope is still 2^-10 there.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Also keeps the period from dividing by zero below.
  if (period == 0.0f) period = 0.3f;
  float a = 0.0f;
  float s = ElasticPhase(amplitude, period, a);
  // Now runs from -1 to 0, so the envelope grows from 2^-10 to 1.
  t -= 1.0f;
  return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * TWO_PI / period));
}

float OutElastic(float t, float amplitude, float period) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  if (period == 0.0f) period = 0.3f;
  float a = 0.0f;
  float s = ElasticPhase(amplitude, period, a);
  // A decaying swing around 1. With amplitude 1 and period 0.3, s is 0.075, so at t = 0.075 the
  // sine is 0 and the result is 1.
  return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * TWO_PI / period) + 1.0f;
}

float InOutElastic(float t, float amplitude, float period) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  if (period == 0.0f) period = 0.45f;
  float a = 0.0f;
  float s = ElasticPhase(amplitude, period, a);
  // Maps the cycle to -1..1. At 0 the sine term is -1, so both halves give 0.5 and join without a
  // jump.
  t = t * 2.0f - 1.0f;
  if (t < 0.0f) return -0.5f * (a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * TWO_PI / period));
  return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * TWO_PI / period) * 0.5f + 1.0f;
}

}  // namespace

float EvaluateEase(Ease ease, float time, float duration, float s, float period) {
  if (duration <= 0.0f) return 1.0f;
  const float t = time / duration;
  switch (ease) {
    case Ease::Unset:
    case Ease::Custom:
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * HALF_PI);
    case Ease::OutSine: return std::sin(t * HALF_PI);
    case Ease::InOutSine: return -0.5f * (std::cos(PI * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    // The second half mirrors the first using u, which falls from 1 to 0: t = 0.75 gives u = 0.5
    // and 1 - 0.125 = 0.875. The cubic, quartic and quintic versions do the same, with factors 4,
    // 8 and 16 so that the halves meet at 0.5.
    case Ease::InOutQuad: {
      if (t < 0.5f) return 2.0f * t * t;
      float u = -2.0f * t + 2.0f;
      return 1.0f - u * u * 0.5f;
    }
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = -2.0f * t + 2.0f;
      return 1.0f - u * u * u * 0.5f;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
      float u = t - 1.0f;
      // u runs from -1 to 0. An even power loses its sign, so it is subtracted from 1; the odd
      // powers stay negative and are added.
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      float u = -2.0f * t + 2.0f;
      return 1.0f - u * u * u * u * 0.5f;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      float u = t - 1.0f;
      return u * u * u * u * u + 1.0f;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.0f * t * t * t * t * t;
      float u = -2.0f * t + 2.0f;
      return 1.0f - u * u * u * u * u * 0.5f;
    }
    // The exponential eases are pinned to exact end points; 2^-10 would otherwise leave a step.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    // fmax keeps the root's argument from going negative when t is outside 0..1, which would give
    // NaN.
    case Ease::InCirc: return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    case Ease::OutCirc: {
      float u = t - 1.0f;
      return std::sqrt(std::fmax(0.0f, 1.0f - u * u));
    }
    case Ease::InOutCirc: {
      float u = t * 2.0f;
      if (u < 1.0f) return -0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - u * u)) - 1.0f);
      u -= 2.0f;
      return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - u * u)) + 1.0f);
    }
    // For the elastic eases s is the amplitude, so the default overshoot serves as their amplitude
    // when the caller passes none.
    case Ease::InElastic: return InElastic(t, s, period);
    case Ease::OutElastic: return OutElastic(t, s, period);
    case Ease::InOutElastic: return InOutElastic(t, s, period);
    // Negative while t < s / (s + 1), about 0.63 for the default s, and 1 at t = 1 whatever s is.
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
      // Both halves must use the same k: at the middle they give 0.5 * (k + 1 - k) and 0.5 * (-(k
      // + 1) + k + 2), both 0.5.
      float k = s * 1.525f;
      float u = t * 2.0f;
      if (u < 1.0f) return 0.5f * (u * u * ((k + 1.0f) * u - k));
      u -= 2.0f;
      return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
    }
    // OutBounce flipped in time and value: at 0.5 it is 1 - 0.765625 = 0.234375.
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f;
      return OutBounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
  }
  // Reached only for a value that is not an enumerator, which is treated as linear.
  return t;
}

std::string_view EaseName(Ease ease) {
  // Indexed by the enum's value, so a new ease needs its name at the same position. The bounds
  // check below catches values past the end but not a wrong order.
  static constexpr std::string_view NAMES[] = {
      "Unset",     "Linear",     "InSine",       "OutSine",   "InOutSine",  "InQuad",     "OutQuad",
      "InOutQuad", "InCubic",    "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",   "InOutQuart",
      "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",
      "OutCirc",   "InOutCirc",  "InElastic",    "OutElastic", "InOutElastic", "InBack",  "OutBack",
      "InOutBack", "InBounce",   "OutBounce",    "InOutBounce", "Custom"};
  auto index = static_cast<int>(ease);
  if (index < 0 || index >= static_cast<int>(std::size(NAMES))) return "Unknown";
  return NAMES[index];
}

}  // namespace engine
