/*
 * Turns a clip curve into a bridge that reads and writes one float of a target.
 * TryGetPropertyBridge resolves the target and the property name, takes a fresh bridge from the
 * maker table, then runs Init, IsLegal and LateInit in that order. Rotation bridges also work
 * through a buffer shared by path, which must be in place before the legality check.
 */
#include "framework/tween/property_bridge.h"

#include <cmath>
#include <limits>
#include <map>

#include "framework/tween/property_name.h"

namespace Ondrel::Code {

ShareBufferProvider::Buffer ShareBufferProvider::Get(const std::string& key) {
  // Indexing inserts a null entry for a new key, and the reference lets the next line fill that
  // same slot.
  Buffer& buffer = _buffer[key];
  if (!buffer) buffer = std::make_shared<std::vector<float>>(static_cast<size_t>(_size), 0.0f);
  return buffer;
}

void PropertyBridge::Init(const TweenClipCurve& curve, engine::Object* /*target*/) {
  _curve = std::make_shared<const TweenClipCurve>(curve);
}

// The curve is null until Init has run, so the message then carries blank names.
void PropertyBridge::ThrowTargetGone() const {
  const std::string path = _curve ? _curve->m_Path : std::string();
  const std::string name = _curve ? _curve->m_PropertyName : std::string();
  throw std::runtime_error("the target of '" + name + "' at path '" + path + "' was destroyed");
}

bool IsApproximatelyZero(float value) {
  const float magnitude = std::fabs(value);
  // The relative term is always below a nonzero magnitude, so the tiny absolute term decides: 0
  // passes, 0.001 does not. NaN fails the comparison too and so counts as nonzero.
  return magnitude < std::max(0.000001f * magnitude, 8.0f * std::numeric_limits<float>::denorm_min());
}

// Seeds all three angles, so that a clip driving one axis leaves the other two at their current
// values.
void LocalEulerAngle::LateInit() {
  const engine::Vector3 angles = Live().EulerAngles();
  (*ShareBuffer)[0] = angles.x;
  (*ShareBuffer)[1] = angles.y;
  (*ShareBuffer)[2] = angles.z;
}

float LocalEulerAngle::Value() const {
  engine::Vector3 angles = Live().EulerAngles();
  return detail::Part(angles, Index);
}

// With the buffer at 10, 20, 30, writing 45 to index 1 applies 10, 45, 30. Live runs first, so a
// destroyed target throws before the buffer changes.
void LocalEulerAngle::Value(float value) {
  engine::Transform& target = Live();
  std::vector<float>& buffer = *ShareBuffer;
  buffer[static_cast<size_t>(Index)] = value;
  target.SetEulerAngles(engine::Vector3{buffer[0], buffer[1], buffer[2]});
}

void Active::Value(float value) { Live().SetActive(!IsApproximatelyZero(value)); }

void Enable::Value(float value) { Live().SetEnabled(!IsApproximatelyZero(value)); }

namespace detail {
namespace {

template <class B>
BridgeMaker Maker(int index) {
  return [index] { return std::make_shared<B>(index); };
}

// Keyed by address, which works because each name is a single static instance that cannot be
// copied.
std::map<const PropertyName*, BridgeMaker>& Makers() {
  static std::map<const PropertyName*, BridgeMaker> makers = {
      {&PropertyName::LocalScaleX, Maker<LocalScale>(0)},
      {&PropertyName::LocalScaleY, Maker<LocalScale>(1)},
      {&PropertyName::LocalScaleZ, Maker<LocalScale>(2)},
      {&PropertyName::LocalRotateX, Maker<LocalEulerAngle>(0)},
      {&PropertyName::LocalRotateY, Maker<LocalEulerAngle>(1)},
      {&PropertyName::LocalRotateZ, Maker<LocalEulerAngle>(2)},
      {&PropertyName::LocalPositionX, Maker<LocalPosition>(0)},
      {&PropertyName::LocalPositionY, Maker<LocalPosition>(1)},
      {&PropertyName::LocalPositionZ, Maker<LocalPosition>(2)},
      {&PropertyName::SceneObjectActive, Maker<Active>(0)},
      {&PropertyName::ComponentEnable, Maker<Enable>(0)},
  };
  return makers;
}

}  // namespace

void SetBridgeMaker(const PropertyName& name, BridgeMaker maker) { Makers()[&name] = std::move(maker); }

// Gives null both for a name without an entry and for an entry whose maker is empty; find, unlike
// indexing, adds nothing to the table.
std::shared_ptr<PropertyBridge> MakeBridge(const PropertyName& name) {
  auto it = Makers().find(&name);
  return it != Makers().end() && it->second ? it->second() : nullptr;
}

}  // namespace detail

bool PropertyBridge::TryGetPropertyBridge(engine::Transform& root, const TweenClipCurve& curve,
                                          ShareBufferProvider& bufferProvider,
                                          std::shared_ptr<PropertyBridge>& bridge) {
  bridge = nullptr;
  engine::Object* target = curve.FindRefTarget(root);
  if (!target) return false;
  // Qualified in full because, inside PropertyBridge, the plain name means the member function
  // PropertyName.
  const Ondrel::Code::PropertyName* name = Ondrel::Code::PropertyName::Find(curve.m_PropertyName);
  if (!name) return false;
  std::shared_ptr<PropertyBridge> made = detail::MakeBridge(*name);
  if (!made) return false;
  if (auto* rotation = dynamic_cast<LocalEulerAngle*>(made.get())) rotation->ShareBuffer = bufferProvider.Get(curve.m_Path);
  made->Init(curve, target);
  if (!made->IsLegal()) return false;
  // Runs only on a legal bridge, since the rotation version dereferences both target and buffer.
  // The output is assigned last, so every failure leaves it null.
  made->LateInit();
  bridge = std::move(made);
  return true;
}

}  // namespace Ondrel::Code
