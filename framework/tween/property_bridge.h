#pragma once
// Property bridges of tween clip playback: each reads and writes one float of one target (a
// component of a vector or colour, an alpha, an active or enabled flag) and carries the clip
// curve that drives it. TweenClipPlayer makes them through TryGetPropertyBridge.
//
// A bridge keeps its target through a Ref: once the target is destroyed, Value throws
// std::runtime_error naming the curve, and the player's tween stops with a logged error.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "framework/tween/tween_clip.h"
#include "framework/tween/ui_tween_kinds.h"

namespace Ondrel::Code {

// Float buffers by key (a target path), made on first use, all zero. Buffers are shared: a
// bridge keeps its buffer after Clear, so clearing never pulls one from a playing clip.
class ShareBufferProvider {
 public:
  using Buffer = std::shared_ptr<std::vector<float>>;
  explicit ShareBufferProvider(int size) : _size(size) {}
  Buffer Get(const std::string& key);
  void Clear() { _buffer.clear(); }

 private:
  int _size;
  std::unordered_map<std::string, Buffer> _buffer;
};

class PropertyBridge {
 public:
  virtual ~PropertyBridge() = default;

  // Added to every value the player writes; relative playback sets it for positions.
  float OffSet = 0;

  virtual float Value() const = 0;
  virtual void Value(float value) = 0;
  // Keeps a copy of the curve record (the clip may go away during playback).
  virtual void Init(const TweenClipCurve& curve, engine::Object* target);
  virtual void LateInit() {}
  virtual bool IsLegal() const { return _curve != nullptr; }
  // True for the position bridges that relative playback offsets.
  virtual bool IsPosition() const { return false; }

  const engine::AnimationCurve& Curve() const { return _curve->m_Curve; }
  const std::string& PropertyName() const { return _curve->m_PropertyName; }
  const std::string& PropertyPath() const { return _curve->m_Path; }
  const engine::TypeInfo* TargetType() const { return _curve->TargetType(); }
  const TweenClipCurve& Origin() const { return *_curve; }

  // Makes and prepares the bridge for one curve; false (bridge null) when the target, the
  // property name or the target's kind does not fit. Rotation bridges of one path share the
  // provider's buffer for that path.
  static bool TryGetPropertyBridge(engine::Transform& root, const TweenClipCurve& curve,
                                   ShareBufferProvider& bufferProvider, std::shared_ptr<PropertyBridge>& bridge);

 protected:
  [[noreturn]] void ThrowTargetGone() const;

  std::shared_ptr<const TweenClipCurve> _curve;
};

// A bridge that needs a target of kind T; Init keeps the target only when it is a T.
template <class T>
class PropertyBridgeOf : public PropertyBridge {
 public:
  explicit PropertyBridgeOf(int index) : Index(index) {}

  const int Index;  // which component of a vector or colour
  engine::Ref<T> Target;

  void Init(const TweenClipCurve& curve, engine::Object* target) override {
    PropertyBridge::Init(curve, target);
    Target = dynamic_cast<T*>(target);
  }
  bool IsLegal() const override { return PropertyBridge::IsLegal() && Target != nullptr; }

 protected:
  T& Live() const {
    T* target = Target.Get();
    if (!target) ThrowTargetGone();
    return *target;
  }
};

namespace detail {
inline float& Part(engine::Vector2& v, int index) { return index == 0 ? v.x : v.y; }
inline float& Part(engine::Vector3& v, int index) { return index == 0 ? v.x : index == 1 ? v.y : v.z; }
inline float& Part(engine::Color& c, int index) { return index == 0 ? c.r : index == 1 ? c.g : index == 2 ? c.b : c.a; }

// One component of a vector or colour that the target reads and writes as a whole.
template <class T, auto GET, auto SET>
class VectorPartBridge : public PropertyBridgeOf<T> {
 public:
  using PropertyBridgeOf<T>::PropertyBridgeOf;
  float Value() const override {
    auto whole = (this->Live().*GET)();
    return Part(whole, this->Index);
  }
  void Value(float value) override {
    T& target = this->Live();
    auto whole = (target.*GET)();
    Part(whole, this->Index) = value;
    (target.*SET)(whole);
  }
};
}  // namespace detail

class LocalPosition
    : public detail::VectorPartBridge<engine::Transform, &engine::Transform::LocalPosition,
                                      &engine::Transform::SetLocalPosition> {
 public:
  using VectorPartBridge::VectorPartBridge;
  bool IsPosition() const override { return true; }
};
class LocalScale : public detail::VectorPartBridge<engine::Transform, &engine::Transform::LocalScale,
                                                   &engine::Transform::SetLocalScale> {
 public:
  using VectorPartBridge::VectorPartBridge;
};

// Euler angles in degrees through a buffer that all rotation bridges of one path share, so
// writing x, y and z in one update makes one rotation from the three angles. It reads and
// writes the world rotation, not the local one: recorded clips were tuned against that.
class LocalEulerAngle : public PropertyBridgeOf<engine::Transform> {
 public:
  using PropertyBridgeOf::PropertyBridgeOf;
  ShareBufferProvider::Buffer ShareBuffer;

  bool IsLegal() const override { return PropertyBridgeOf::IsLegal() && ShareBuffer && ShareBuffer->size() >= 3; }
  void LateInit() override;
  float Value() const override;
  void Value(float value) override;
};

// The object's own active flag as 1 or 0; any value not (nearly) 0 switches it on.
class Active : public PropertyBridgeOf<engine::SceneObject> {
 public:
  using PropertyBridgeOf::PropertyBridgeOf;
  float Value() const override { return Live().ActiveSelf() ? 1.0f : 0.0f; }
  void Value(float value) override;
};

// A behaviour's enabled flag as 1 or 0, written like Active.
class Enable : public PropertyBridgeOf<engine::Behaviour> {
 public:
  using PropertyBridgeOf::PropertyBridgeOf;
  float Value() const override { return Live().Enabled() ? 1.0f : 0.0f; }
  void Value(float value) override;
};

// The flag test: |value| < max(1e-6 |value|, 8 x the smallest positive float).
bool IsApproximatelyZero(float value);

// Bridges over the UI layer's types (see ui_tween_kinds.h).
template <RectTransformKind R>
class AnchoredPosition : public detail::VectorPartBridge<R, &R::AnchoredPosition, &R::SetAnchoredPosition> {
 public:
  using detail::VectorPartBridge<R, &R::AnchoredPosition, &R::SetAnchoredPosition>::VectorPartBridge;
  bool IsPosition() const override { return true; }
};
template <RectTransformKind R>
using SizeDelta = detail::VectorPartBridge<R, &R::SizeDelta, &R::SetSizeDelta>;
template <RectTransformKind R>
using AnchorMin = detail::VectorPartBridge<R, &R::AnchorMin, &R::SetAnchorMin>;
template <RectTransformKind R>
using AnchorMax = detail::VectorPartBridge<R, &R::AnchorMax, &R::SetAnchorMax>;
template <RectTransformKind R>
using Pivot = detail::VectorPartBridge<R, &R::Pivot, &R::SetPivot>;
template <GraphicKind G>
using GraphicColor = detail::VectorPartBridge<G, &G::GetColor, &G::SetColor>;

template <CanvasGroupKind C>
class CanvasGroupAlpha : public PropertyBridgeOf<C> {
 public:
  using PropertyBridgeOf<C>::PropertyBridgeOf;
  float Value() const override { return this->Live().Alpha(); }
  void Value(float value) override { this->Live().SetAlpha(value); }
};

class PropertyName;
using BridgeMaker = std::function<std::shared_ptr<PropertyBridge>()>;
namespace detail {
// The bridge kind for each table name. The engine-side kinds are built in; the UI kinds are
// empty (their curves skipped) until TweenClipPlayer::UseUiKinds installs them.
void SetBridgeMaker(const PropertyName& name, BridgeMaker maker);
std::shared_ptr<PropertyBridge> MakeBridge(const PropertyName& name);
}  // namespace detail

}  // namespace Ondrel::Code
