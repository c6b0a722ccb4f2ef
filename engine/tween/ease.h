#pragma once
// The standard ease set and the custom ease callback. Every ease maps elapsed time within a
// cycle to eased progress: 0 at the start, 1 at the end, overshooting in between for Back
// and Elastic.

#include <functional>
#include <string_view>

namespace engine {

enum class Ease : int {
  Unset,  // take the manager's default ease
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Custom,  // a tween whose ease is an EaseFunction
};

inline constexpr float DEFAULT_OVERSHOOT = 1.70158f;

// (elapsed time in the cycle, cycle duration, overshoot or amplitude, period) -> eased progress.
using EaseFunction = std::function<float(float time, float duration, float overshootOrAmplitude, float period)>;
// Progress 0..1 -> eased progress; the short form of a custom ease.
using ProgressEaseFunction = std::function<float(float progress)>;

// overshootOrAmplitude is the Back overshoot and the Elastic amplitude; period is the Elastic
// period in progress units (0 picks 0.3, or 0.45 for InOutElastic). Zero or negative duration
// counts as finished (1). Unset and Custom evaluate as Linear here.
float EvaluateEase(Ease ease, float time, float duration, float overshootOrAmplitude = DEFAULT_OVERSHOOT,
                   float period = 0.0f);

// "OutQuad" for Ease::OutQuad; "Unknown" for values outside the enum.
std::string_view EaseName(Ease ease);

}  // namespace engine
