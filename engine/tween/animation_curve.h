#pragma once
// Keyframed curves: keys of time, value, in-tangent and out-tangent, evaluated between keys by
// cubic Hermite interpolation and clamped to the first and last key outside them.

#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key (value per second)
  float outTangent = 0;  // slope leaving the key
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time and a later key with a time already present is
  // dropped, as AddKey does.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Inserts by time, keeping keys sorted. Returns the key's index, or -1 (and adds nothing)
  // when a key with exactly this time exists or the time is not finite.
  int AddKey(Keyframe key);
  // A key with flat (zero) tangents.
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  void RemoveKey(size_t index);

  // Value at time: 0 for an empty curve, the key's value for one key, the first or last
  // key's value before or after the keys. An infinite tangent on either side of a segment
  // makes that segment hold the left key's value (a step).
  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return m_keys; }
  size_t Length() const { return m_keys.size(); }
  const Keyframe& operator[](size_t index) const { return m_keys[index]; }

  // Straight line from (timeStart, valueStart) to (timeEnd, valueEnd): both tangents are the
  // line's slope. Equal times give one key.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Smooth start and stop: two keys with flat tangents.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

 private:
  std::vector<Keyframe> m_keys;
};

}  // namespace engine
