/*
 * Moves a value or a vector toward a target as a critically damped spring, one time step per call.
 * The caller owns the velocity and must pass the same variable back each step, since it is the
 * only state carried over. Both versions limit the distance, advance the spring, then stop on the
 * target if the step went past it.
 */
#include "engine/tween/smooth_damp.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Approximates e^-x without calling exp: x = 1 gives 1 / 2.715 = 0.3683 against 0.3679.
float DecayFactor(float omega, float deltaTime) {
  const float x = omega * deltaTime;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  // Without this guard a zero step divides by zero when the target is reached (velocity NaN).
  if (!(deltaTime > 0.0f)) return current;
  // Keeps the division below away from zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float decay = DecayFactor(omega, deltaTime);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limits speed by shortening the gap: maxSpeed 10 and smoothTime 0.5 treat a gap of 20 as 5.
  // std::clamp needs ordered bounds, so maxSpeed must not be negative.
  const float change = std::clamp(current - target, -maxChange, maxChange);
  target = current - change;
  // From 0 to 10 at rest, with smoothTime 1, a 0.5 step and no speed limit reached: temp = -10,
  // velocity becomes 7.37 and output 2.63.
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    // Output already equals the target, so this sets velocity to 0.
    velocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float decay = DecayFactor(omega, deltaTime);
  const Vector3 originalTarget = target;
  Vector3 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float sqrMagnitude = change.SqrMagnitude();
  // Scales the whole vector, so the limit applies to its length and the direction is kept: (6, 8,
  // 0) with a limit of 5 becomes (3, 4, 0).
  if (sqrMagnitude > maxChange * maxChange) change = change * (maxChange / std::sqrt(sqrMagnitude));
  target = current - change;
  const Vector3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vector3 output = target + (change + temp) * decay;
  // Passed the target along the approach direction: stop on it.
  if (Vector3::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

}  // namespace engine
