#include "engine/math/quaternion.h"

#include <cmath>

namespace engine {

Quaternion Quaternion::Euler(Vector3 degrees) {
  // Z first, then X, then Y (y * x * z), the engine convention for Euler angles.
  Quaternion qx = AngleAxis(degrees.x, Vector3::Right());
  Quaternion qy = AngleAxis(degrees.y, Vector3::Up());
  Quaternion qz = AngleAxis(degrees.z, Vector3::Forward());
  return (qy * qx * qz).Normalized();
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  float half = degrees * Mathf::DEG2RAD * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  return d >= 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(std::fmin(d, 1.0f)) * Mathf::RAD2DEG;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float d = Dot(a, b);
  if (d < 0) {  // take the short way round
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float theta = std::acos(d);
  float sa = std::sin((1 - t) * theta) / std::sin(theta);
  float sb = std::sin(t * theta) / std::sin(theta);
  return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

Quaternion Quaternion::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < Mathf::EPSILON) return Identity();
  return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = v + 2w(u x v) + 2u x (u x v), u the vector part.
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalized();
  // Inverse of y * x * z: pitch about x from the rotated forward/up axes.
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  float ex, ey, ez;
  if (std::fabs(sinX) >= 0.9999f) {  // gimbal lock: put all yaw in y
    ex = std::copysign(Mathf::PI / 2, sinX);
    ey = 2.0f * std::atan2(q.y, q.w);
    ez = 0;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  }
  auto wrap = [](float rad) {
    float deg = std::fmod(rad * Mathf::RAD2DEG, 360.0f);
    if (deg < 0) deg += 360.0f;
    if (deg >= 359.9995f) deg = 0;
    return deg;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace engine
