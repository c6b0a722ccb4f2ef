#pragma once
// Tweens that drive any number of float properties from one progress tween, each property
// through a bridge carrying its own curve of progress; a UI element moved along a 2D cubic
// Bezier path; and shorthands that build a CubicBezierEasing.
//
//   auto bridges = std::make_shared<TweenBezier::BridgeList>();
//   bridges->push_back(std::make_shared<TweenBezier::DynamicPropertyBridge>(get, set, curve));
//   TweenBezier::DOPropertyBridges(bridges, 0.5f).SetEase(easing.CustomEase());
//
// Main thread only: updates run in the tweening library's per-frame update.

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "framework/tween/cubic_bezier_curve.h"
#include "framework/tween/cubic_bezier_easing.h"
#include "framework/tween/ui_tween_kinds.h"

namespace Ondrel::Code {

// One float property with its own curve from progress (0..1) to the property's value.
class IPropertyBridge {
 public:
  using CurveFunction = std::function<float(float)>;
  virtual ~IPropertyBridge() = default;
  virtual const CurveFunction& Curve() const = 0;
  virtual float Value() const = 0;
  virtual void Value(float value) = 0;
};

class TweenBezier {
 public:
  using BridgeList = std::vector<std::shared_ptr<IPropertyBridge>>;

  // A bridge from the caller's own getter, setter and curve. Empty callbacks are accepted: an
  // empty getter reads 0, an empty setter writes nothing, an empty curve makes the bridge
  // skipped by the progress tween.
  class DynamicPropertyBridge : public IPropertyBridge {
   public:
    DynamicPropertyBridge(std::function<float()> getter, std::function<void(float)> setter, CurveFunction curve)
        : _getter(std::move(getter)), _setter(std::move(setter)), m_curve(std::move(curve)) {}
    const CurveFunction& Curve() const override { return m_curve; }
    float Value() const override { return _getter ? _getter() : 0.0f; }
    void Value(float value) override {
      if (_setter) _setter(value);
    }

   private:
    std::function<float()> _getter;
    std::function<void(float)> _setter;
    CurveFunction m_curve;
  };

  // A float tween of progress 0 -> 1 over duration seconds that writes Curve(progress) into
  // every bridge of `bridges` on each update. The list is shared, not copied: bridges the
  // caller adds later join from the next update. No ease is set (the library default holds).
  // A bridge that throws (a destroyed target) logs one error and kills the tween.
  static engine::Tween DOPropertyBridges(std::shared_ptr<BridgeList> bridges, float duration);

  // Moves rect's anchored position along (xCurve(p), yCurve(p)). The path is absolute: the
  // first update puts the element on the path. The tween stops with one logged error once
  // the element is destroyed.
  template <RectTransformKind R>
  static engine::Tween DOAnchorPosBezier(R& rect, CubicBezierCurve xCurve, CubicBezierCurve yCurve, float duration);

  template <RectTransformKind R>
  static void SetAnchorPosX(R& rect, float value) {
    rect.SetAnchoredPosition(engine::Vector2{value, rect.AnchoredPosition().y});
  }
  template <RectTransformKind R>
  static void SetAnchorPosY(R& rect, float value) {
    rect.SetAnchoredPosition(engine::Vector2{rect.AnchoredPosition().x, value});
  }

  // Control points (x1, y1) and (x2, y2), widened to double; the linear shortcuts apply.
  static CubicBezierEasing BuildEasing(float x1, float y1, float x2, float y2);
  static CubicBezierEasing BuildEasing(engine::Vector2 p1, engine::Vector2 p2);
  static CubicBezierEasing BuildEasing(engine::Vector4 p);

 private:
  // A bridge over one anchored coordinate of a rect that may be destroyed meanwhile.
  template <RectTransformKind R>
  static std::shared_ptr<IPropertyBridge> AnchorBridge(engine::Ref<R> rect, int axis, CubicBezierCurve curve);
};

template <RectTransformKind R>
std::shared_ptr<IPropertyBridge> TweenBezier::AnchorBridge(engine::Ref<R> rect, int axis, CubicBezierCurve curve) {
  auto live = [rect]() -> R& {
    if (rect == nullptr) throw std::runtime_error("the rect transform was destroyed");
    return *rect.Get();
  };
  return std::make_shared<DynamicPropertyBridge>(
      [live, axis] { return axis == 0 ? live().AnchoredPosition().x : live().AnchoredPosition().y; },
      [live, axis](float value) { axis == 0 ? SetAnchorPosX(live(), value) : SetAnchorPosY(live(), value); },
      [curve](float progress) { return curve.Evaluate(progress); });
}

template <RectTransformKind R>
engine::Tween TweenBezier::DOAnchorPosBezier(R& rect, CubicBezierCurve xCurve, CubicBezierCurve yCurve,
                                             float duration) {
  engine::Ref<R> handle(&rect);
  auto bridges = std::make_shared<BridgeList>();
  bridges->push_back(AnchorBridge(handle, 0, xCurve));
  bridges->push_back(AnchorBridge(handle, 1, yCurve));
  return DOPropertyBridges(std::move(bridges), duration);
}

}  // namespace Ondrel::Code
