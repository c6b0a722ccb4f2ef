/*
 * Stores a rotation as four floats, the identity by default, with the plain algebra inline and the
 * trigonometric work in the source file. Products chain rotations, and multiplying by a vector
 * rotates it.
 */
#pragma once
// Unit quaternion rotations; Euler angles in degrees, applied z, then x, then y.

#include "engine/math/vector.h"

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(Vector3 degrees);
  static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Negating the vector part gives the inverse only at unit length; normalize other values first.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);

  Vector3 EulerAngles() const;  // each in [0, 360)
  Quaternion Normalized() const;

  // The right operand acts first: (a * b) * v equals a * (b * v), so swapping operands generally
  // changes the result.
  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  // Exact comparison per component. q and -q are the same rotation yet compare unequal; Angle
  // treats them as equal.
  bool operator==(const Quaternion&) const = default;
};

}  // namespace engine
