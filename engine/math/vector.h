/*
 * Supplies small float value types and the scalar helpers they share, all defined inline. Most
 * operations return new values, and the compound assignments are built on the plain operators so
 * each formula exists once. Lerp limits its factor to 0..1, while the LerpUnclamped forms
 * extrapolate. Equality on these types is exact; Approximately is the tolerant test for scalars.
 */
#pragma once
// Value types shared by the whole engine: vectors and colours, with the engine's conventions
// (left-handed, y up, degrees in public APIs).

#include <algorithm>
#include <cmath>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 180.0f / PI;
// Serves both as the length at or below which Vector3 counts as having no direction and as the
// smallest tolerance in Approximately.
inline constexpr float EPSILON = 1e-5f;

// Expects lo <= hi. A NaN fails both comparisons and is returned unchanged.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Lerp(10, 20, 1.5) stops at 20, while LerpUnclamped with the same arguments gives 25.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline bool Approximately(float a, float b) {
  // The tolerance is absolute for small values and relative for large ones, switching at magnitude
  // 10, where 1e-6 * 10 equals EPSILON. Around 1000 a difference of about 0.001 still passes.
  return std::fabs(a - b) <= std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), EPSILON);
}
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;

  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Skips the square root, so a length limit compared with it must be squared too.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor is not checked; with IEEE floats, zero gives infinities or NaN.
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector2&) const = default;
};
// Lets the scalar stand on the left as well; the member operator covers only v * s.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 Normalized() const {
    float m = Magnitude();
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A vector too short to have a reliable
    // direction becomes zero instead of being divided by almost nothing, so callers may get a
    // result that is not unit length.
    return m > Mathf::EPSILON ? Vector3{x / m, y / m, z / m} : Zero();
  }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the operands sets the sign: Cross(Right, Up) is Forward, and Cross(Up, Right) is
  // its opposite.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies component by component and keeps a vector, unlike Dot, which sums the products.
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  // Clamps the factor once and leaves the formula to LerpUnclamped, so both agree for t within
  // 0..1.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vector4&) const = default;
};

// Linear RGBA, each channel 0..1.
struct Color {
  // Alpha starts at 1, so a default colour is opaque black and differs from Clear. The 0..1 range
  // is a convention that nothing here enforces.
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    // Alpha is blended like the other channels, with no weighting by it: halfway from White to
    // Clear, all four are 0.5.
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
