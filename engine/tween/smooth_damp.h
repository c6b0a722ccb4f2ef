#pragma once
// Critically damped smoothing towards a moving target, the closed-form approximation of a
// critically damped spring (exp(-x) ~ 1 / (1 + x + 0.48 x^2 + 0.235 x^3)). velocity is the
// caller's state between calls; the result never overshoots the target.

#include <limits>

#include "engine/math/vector.h"

namespace engine {

inline constexpr float SMOOTH_DAMP_NO_MAX_SPEED = std::numeric_limits<float>::infinity();

// smoothTime: roughly the time to reach the target (at least 0.0001). maxSpeed caps the speed.
// A deltaTime of zero or less (a paused frame) returns current and leaves velocity as it is.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime);

}  // namespace engine
