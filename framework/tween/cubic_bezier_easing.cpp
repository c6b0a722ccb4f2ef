/*
 * Solves a cubic Bezier timing curve: for a progress x it finds the parameter t and reads y there.
 * The constructor chooses once between the identity function and the solver, and an empty sample
 * table marks the identity. GetTForX brackets x in the table, interpolates a guess, then refines
 * it by Newton steps or bisection, depending on the slope.
 */
#include "framework/tween/cubic_bezier_easing.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace Ondrel::Code {
namespace {
// The diagonal test uses the single-precision constant 0.01 (0.009999999776482582).
constexpr double DIAGONAL_TOLERANCE = static_cast<double>(0.01f);
constexpr double FLAT_SLOPE = 0.0001;
}  // namespace

CubicBezierEasing::CubicBezierEasing() : _customEaseFunction(&LinearEasing) {}

CubicBezierEasing::CubicBezierEasing(double mX1, double mY1, double mX2, double mY2)
    : _mX1(mX1), _mY1(mY1), _mX2(mX2), _mY2(mY2), _customEaseFunction(&LinearEasing) {
  bool linear = mX1 <= 0.001 || mX2 >= 0.999 ||
                (std::abs(mX1 - mY1) < DIAGONAL_TOLERANCE && std::abs(mX2 - mY2) < DIAGONAL_TOLERANCE);
  // Returning before the table is filled is what makes IsLinear true.
  if (linear) return;
  _sampleValues.resize(KSplineTableSize);
  for (int i = 0; i < KSplineTableSize; ++i) _sampleValues[i] = CalcBezier(i * KSampleStepSize, mX1, mX2);
  // The callback owns its copy of the curve: it may be handed to a tween that outlives us.
  _customEaseFunction = [samples = _sampleValues, mX1, mY1, mX2, mY2](double x) {
    return BezierEasing(samples, mX1, mY1, mX2, mY2, x);
  };
}

float CubicBezierEasing::CustomCurve(float time, float duration, float, float) const {
  // A zero-length ease is finished; time / 0 would feed NaN or infinity to the solver.
  if (!(duration > 0.0f)) return 1.0f;
  return static_cast<float>(_customEaseFunction(static_cast<double>(time / duration)));
}

engine::EaseFunction CubicBezierEasing::CustomEase() const {
  // Copies of the callback share this one curve, so copying it does not copy the sample table.
  auto copy = std::make_shared<const CubicBezierEasing>(*this);
  return [copy](float time, float duration, float overshootOrAmplitude, float period) {
    return copy->CustomCurve(time, duration, overshootOrAmplitude, period);
  };
}

// Relies on x rising over [aA, aB]. It tries at most 8 midpoints, so on a table interval of 1/14
// the returned t is within 1/14/256, about 0.0003, of the solution.
double CubicBezierEasing::BinarySubdivide(double aX, double aA, double aB, double mX1, double mX2) {
  double currentT = 0.0;
  double currentX = 0.0;
  int i = 0;
  do {
    currentT = aA + (aB - aA) * 0.5;
    currentX = CalcBezier(currentT, mX1, mX2) - aX;
    if (currentX > 0.0) {
      aB = currentT;
    } else {
      aA = currentT;
    }
  } while (std::abs(currentX) > SubdivisionPrecision && ++i < SubdivisionMaxIterations);
  return currentT;
}

double CubicBezierEasing::NewtonRaphsonIterate(double aX, double aGuessT, double mX1, double mX2) {
  for (int i = 0; i < NewtonIterations; ++i) {
    double currentSlope = GetSlope(aGuessT, mX1, mX2);
    // Dividing by a tiny slope would throw the guess far off. Otherwise all five steps run,
    // without a tolerance test.
    if (currentSlope < NewtonMinSlope) return aGuessT;
    double currentX = CalcBezier(aGuessT, mX1, mX2) - aX;
    aGuessT -= currentX / currentSlope;
  }
  return aGuessT;
}

double CubicBezierEasing::GetTForX(double aX) const {
  if (_sampleValues.empty()) {
    throw std::logic_error("CubicBezierEasing::GetTForX: a linear easing has no sample table");
  }
  return GetTForX(_sampleValues, _mX1, _mX2, aX);
}

double CubicBezierEasing::GetTForX(const std::vector<double>& samples, double mX1, double mX2, double aX) {
  double intervalStart = 0.0;
  int currentSample = 1;
  const int lastSample = KSplineTableSize - 1;
  // Stopping at lastSample keeps currentSample + 1 inside the table after the decrement below.
  for (; currentSample != lastSample && samples[currentSample] <= aX; ++currentSample) {
    intervalStart += KSampleStepSize;
  }
  --currentSample;

  // With x1 = x2 = 0.25 and aX = 0.07, samples 1 and 2 are about 0.0501 and 0.0948, so dist is
  // about 0.446 and the guess 1.446 / 14, about 0.103.
  const double dist = (aX - samples[currentSample]) / (samples[currentSample + 1] - samples[currentSample]);
  const double guessForT = intervalStart + dist * KSampleStepSize;
  const double initialSlope = GetSlope(guessForT, mX1, mX2);
  if (initialSlope >= NewtonMinSlope) return NewtonRaphsonIterate(aX, guessForT, mX1, mX2);
  // Only slopes too small for Newton get here: a nearly flat one keeps the guess, the rest are
  // bisected within the bracket.
  if (std::abs(initialSlope) < FLAT_SLOPE) return guessForT;
  return BinarySubdivide(aX, intervalStart, intervalStart + KSampleStepSize, mX1, mX2);
}

// On a linear easing an x strictly inside 0..1 throws through GetTForX; the function from
// GetEaseFunction serves both kinds.
double CubicBezierEasing::BezierEasing(double x) const {
  if (x <= 0.0 || x >= 1.0) return x;
  return CalcBezier(GetTForX(x), _mY1, _mY2);
}

double CubicBezierEasing::BezierEasing(const std::vector<double>& samples, double mX1, double mY1, double mX2,
                                       double mY2, double x) {
  if (x <= 0.0 || x >= 1.0) return x;
  return CalcBezier(GetTForX(samples, mX1, mX2, x), mY1, mY2);
}

}  // namespace Ondrel::Code
