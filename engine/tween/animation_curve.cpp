/*
 * Keeps a list of keys in strictly increasing time order and interpolates between neighbours. The
 * constructor and the factory functions all insert through AddKey, which upholds that order, and
 * removal cannot disturb it. Evaluate relies on it for its binary search and for dividing by a
 * segment's length.
 */
#include "engine/tween/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  m_keys.reserve(keys.size());
  for (const Keyframe& key : keys) AddKey(key);
}

int AnimationCurve::AddKey(Keyframe key) {
  // NaN would break the ordering that the binary search needs.
  if (!std::isfinite(key.time)) return -1;
  auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key.time,
                             [](const Keyframe& k, float time) { return k.time < time; });
  if (at != m_keys.end() && at->time == key.time) return -1;
  // Taken before the insert, which can invalidate the iterator.
  const auto index = at - m_keys.begin();
  m_keys.insert(at, key);
  return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(size_t index) {
  if (index < m_keys.size()) m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(index));
}

float AnimationCurve::Evaluate(float time) const {
  if (m_keys.empty()) return 0.0f;
  // NaN fails both clamps below and would make upper_bound return end, which must not be
  // dereferenced.
  if (std::isnan(time)) return m_keys.front().value;
  if (time <= m_keys.front().time) return m_keys.front().value;
  if (time >= m_keys.back().time) return m_keys.back().value;
  // Time now lies strictly between the first and last key, so both neighbours exist. An exact hit
  // on a middle key becomes k0 with s = 0.
  auto right = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *right;
  const Keyframe& k0 = *(right - 1);
  // Without this, an infinite tangent times a zero basis weight would give NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  const float span = k1.time - k0.time;
  const float s = (time - k0.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Cubic Hermite basis; tangents are per second, so they scale by the segment's length.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // Keys (0, 0) and (2, 4) with slope 2, at time 0.5: s = 0.25 and the sum is 0.5625 + 0.625 -
  // 0.1875 = 1.
  return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  AnimationCurve curve;
  if (timeStart == timeEnd) {
    curve.AddKey(timeStart, valueStart);
    return curve;
  }
  float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  curve.AddKey({timeStart, valueStart, 0.0f, slope});
  curve.AddKey({timeEnd, valueEnd, slope, 0.0f});
  return curve;
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  AnimationCurve curve;
  curve.AddKey(timeStart, valueStart);
  // With equal times this second key is rejected and one key remains.
  curve.AddKey(timeEnd, valueEnd);
  return curve;
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  AnimationCurve curve;
  curve.AddKey(timeStart, value);
  curve.AddKey(timeEnd, value);
  return curve;
}

}  // namespace engine
