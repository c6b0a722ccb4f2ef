/*
 * Turns a cubic over four control values into engine keyframes, as two end keys or resampled
 * through an easing. The resampled form evaluates the easing's x and y at the same parameter h, so
 * it needs no solve for h: x becomes the key's time, and y the parameter at which this cubic is
 * read.
 */
#include "framework/tween/cubic_bezier_curve.h"

#include "framework/tween/cubic_bezier_easing.h"

namespace Ondrel::Code {

float CubicBezierCurve::CustomCurve(float time, float duration, float, float) const {
  // A zero-length curve is at its end; time / 0 would evaluate NaN or infinity.
  if (!(duration > 0.0f)) return Evaluate(1.0f);
  return Evaluate(time / duration);
}

engine::AnimationCurve CubicBezierCurve::Cast2AnimationCurve() const {
  const float startTangent = 3.0f * (P1 - P0);
  const float endTangent = 3.0f * (P3 - P2);
  engine::AnimationCurve curve;
  curve.AddKey({0.0f, P0, startTangent, startTangent});
  curve.AddKey({1.0f, P3, endTangent, endTangent});
  return curve;
}

engine::AnimationCurve CubicBezierCurve::Cast2AnimationCurve(engine::Vector4 ease) const {
  // At the ends slopeX is 3 * x1 and 3 * (1 - x2), so these limits keep the tangent division away
  // from zero there.
  if (ease.x <= 0.001f || ease.z >= 0.999f) return Cast2AnimationCurve();
  // The easing terms are double, rounded to single before they meet the curve's arithmetic.
  const double x1 = ease.x, y1 = ease.y, x2 = ease.z, y2 = ease.w;
  const float step = 1.0f / static_cast<float>(KeyInsertCount);
  engine::AnimationCurve curve;
  for (int i = 0; i <= KeyInsertCount; ++i) {
    const double h = static_cast<double>(static_cast<float>(i) * step);
    const auto time = static_cast<float>(CubicBezierEasing::CalcBezier(h, x1, x2));
    const auto r = static_cast<float>(CubicBezierEasing::CalcBezier(h, y1, y2));
    const auto slopeY = static_cast<float>(CubicBezierEasing::GetSlope(h, y1, y2));
    const auto slopeX = static_cast<float>(CubicBezierEasing::GetSlope(h, x1, x2));
    // Chain rule: (dValue/dr * dr/dh) / (dTime/dh) gives the slope per unit of time.
    const float tangent = GetSlope(r) * slopeY / slopeX;
    curve.AddKey({time, Evaluate(r), tangent, tangent});
  }
  return curve;
}

}  // namespace Ondrel::Code
