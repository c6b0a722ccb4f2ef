#pragma once
// The CSS cubic-bezier timing function: a curve from (0, 0) to (1, 1) with control points
// (x1, y1) and (x2, y2). For a progress x it finds the parameter t whose x-coordinate is x
// (sample table, Newton-Raphson, then binary subdivision) and returns the y-coordinate at t.
// The solver constants are deliberately coarser than the usual ones (5 Newton steps, 15
// samples, 8 subdivisions); see docs/decisions.md for how far that lands from the exact
// curve. Immutable after construction; double precision throughout.

#include <functional>
#include <vector>

#include "engine/tween/ease.h"

namespace Ondrel::Code {

class CubicBezierEasing {
 public:
  using CustomEaseFunction = std::function<double(double)>;

  static constexpr int NewtonIterations = 5;
  static constexpr double NewtonMinSlope = 0.001;
  static constexpr double SubdivisionPrecision = 0.000001;
  static constexpr double SubdivisionMaxIterations = 8.0;
  static constexpr int KSplineTableSize = 15;
  static constexpr double KSampleStepSize = 1.0 / (KSplineTableSize - 1.0);

  // Control points (0, 0) and (1, 1): linear.
  CubicBezierEasing();
  // Linear when mX1 <= 0.001, mX2 >= 0.999, or both points lie within 0.01 of the diagonal.
  CubicBezierEasing(double mX1, double mY1, double mX2, double mY2);

  // The ease applied to time / duration (divided in single precision); a duration of 0 or
  // less is complete (1). The last two arguments are ignored.
  float CustomCurve(float time, float duration, float overshootOrAmplitude, float period) const;
  // LinearEasing, or BezierEasing over its own copy of the curve, so it stays valid after
  // this object is gone.
  CustomEaseFunction GetEaseFunction() const { return _customEaseFunction; }
  // A tween ease callback over CustomCurve. It holds its own copy of the curve, so it stays
  // valid after this object is gone.
  engine::EaseFunction CustomEase() const;

  static double A(double aA1, double aA2) { return 1.0 - 3.0 * aA2 + 3.0 * aA1; }
  static double B(double aA1, double aA2) { return 3.0 * aA2 - 6.0 * aA1; }
  static double C(double aA1) { return 3.0 * aA1; }
  // Coordinate of the curve at aT for inner control coordinates aA1, aA2.
  static double CalcBezier(double aT, double aA1, double aA2) {
    return ((A(aA1, aA2) * aT + B(aA1, aA2)) * aT + C(aA1)) * aT;
  }
  static double GetSlope(double aT, double aA1, double aA2) {
    return 3.0 * A(aA1, aA2) * aT * aT + 2.0 * B(aA1, aA2) * aT + C(aA1);
  }
  // A parameter in [aA, aB] whose x-coordinate approximates aX.
  static double BinarySubdivide(double aX, double aA, double aB, double mX1, double mX2);
  static double NewtonRaphsonIterate(double aX, double aGuessT, double mX1, double mX2);
  static double LinearEasing(double x) { return x; }
  // GetTForX and BezierEasing over a given sample table.
  static double GetTForX(const std::vector<double>& samples, double mX1, double mX2, double aX);
  static double BezierEasing(const std::vector<double>& samples, double mX1, double mY1, double mX2,
                             double mY2, double x);

  // Throws std::logic_error on a linear easing, which has no sample table.
  double GetTForX(double aX) const;
  // Inputs at or outside 0..1 come back unchanged.
  double BezierEasing(double x) const;

  // The 15 samples of the x-coordinate; empty (absent) when the easing is linear.
  const std::vector<double>& SampleValues() const { return _sampleValues; }
  bool IsLinear() const { return _sampleValues.empty(); }
  double X1() const { return _mX1; }
  double Y1() const { return _mY1; }
  double X2() const { return _mX2; }
  double Y2() const { return _mY2; }

 private:
  std::vector<double> _sampleValues;
  double _mX1 = 0, _mY1 = 0, _mX2 = 1, _mY2 = 1;
  CustomEaseFunction _customEaseFunction;
};

}  // namespace Ondrel::Code
