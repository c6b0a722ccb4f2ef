#pragma once
// A one-dimensional cubic Bezier polynomial over four control values, evaluated directly at a
// parameter t in 0..1 (single precision), and its conversion to the engine's keyframed curve.

#include "engine/math/vector.h"
#include "engine/tween/animation_curve.h"

namespace Ondrel::Code {

struct CubicBezierCurve {
  // Steps between keys when converting over eased time: 16 keys.
  static constexpr int KeyInsertCount = 15;

  float P0 = 0, P1 = 0, P2 = 0, P3 = 0;

  // P0..P3 = x, y, z, w.
  static CubicBezierCurve Build(engine::Vector4 points) { return {points.x, points.y, points.z, points.w}; }
  static CubicBezierCurve Build(float p0, float p1, float p2, float p3) { return {p0, p1, p2, p3}; }

  float A() const { return P3 - 3.0f * P2 + 3.0f * P1 - P0; }
  float B() const { return 3.0f * P2 - 6.0f * P1 + 3.0f * P0; }
  float C() const { return 3.0f * P1 - 3.0f * P0; }
  float D() const { return P0; }

  float Evaluate(float t) const { return P0 + (C() * t + (B() * t * t + A() * t * t * t)); }
  float GetSlope(float t) const { return C() + (2.0f * B() * t + 3.0f * A() * t * t); }
  // Evaluate(time / duration), the end value for a duration of 0 or less; the last two
  // arguments are ignored.
  float CustomCurve(float time, float duration, float overshootOrAmplitude, float period) const;

  // Two keys: (0, P0) and (1, P3), with the end tangents 3 (P1 - P0) and 3 (P3 - P2).
  engine::AnimationCurve Cast2AnimationCurve() const;
  // The curve over time eased by control points (ease.x, ease.y) and (ease.z, ease.w), as 16
  // keys at unevenly spaced times; ease.x <= 0.001 or ease.z >= 0.999 ignores the ease.
  engine::AnimationCurve Cast2AnimationCurve(engine::Vector4 ease) const;

  bool operator==(const CubicBezierCurve&) const = default;
};

}  // namespace Ondrel::Code
