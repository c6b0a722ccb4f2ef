#pragma once
// ScrollRect: moves a content rect inside a viewport under the user's drag, with inertia and
// an elastic or clamped edge, and exposes the scroll position normalised per axis (0 at the
// left or bottom, 1 at the right or top).
//
// Dragging is position-based: the content's position is its position at begin-drag plus the
// pointer's movement since then, in viewport space. The drag handlers are virtual so derived
// scroll views (pagers, nested routers) can wrap them. Velocity and elastic return run in
// LateUpdate on the frame's unscaled time; a frame with dt <= 0 moves nothing and keeps the
// velocity. A content that fits its viewport on an axis reads normalised 0 there and setting
// the position only clamps it; a viewport of size 0 gets no elastic offset; a non-finite value
// from code is ignored with an error. onValueChanged reports the normalised position whenever
// the content or the bounds moved. Main thread only.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: the scroll rect's own rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  bool inertia = true;
  float scrollSensitivity = 1;
  UIEvent<Vector2> onValueChanged;

  float Elasticity() const { return m_elasticity; }
  void SetElasticity(float value);  // seconds to spring back; default 0.1
  float DecelerationRate() const { return m_decelerationRate; }
  void SetDecelerationRate(float value);  // velocity kept per second; default 0.135
  Vector2 Velocity() const { return m_velocity; }
  void SetVelocity(Vector2 value);
  void StopMovement() { m_velocity = {}; }

  Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(Vector2 value);
  float HorizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value);
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);

  bool IsDragging() const { return m_dragging; }
  RectTransform* ViewRect() const;

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Moves the content to `position` (anchored), only on the axes that scroll.
  virtual void SetContentAnchoredPosition(Vector2 position);

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
    bool operator==(const Bounds&) const = default;
  };

  void ComputeBounds(Bounds& viewBounds, Bounds& contentBounds) const;
  void UpdateBounds();
  Bounds ContentBoundsInView() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetNormalized(int axis, float value);
  float Normalized(int axis) const;
  void UpdatePrevData();
  bool Refuse(const char* what, float value) const;

  float m_elasticity = 0.1f;
  float m_decelerationRate = 0.135f;
  Vector2 m_velocity;
  bool m_dragging = false;
  bool m_scrolling = false;
  Vector2 m_pointerStartLocal;
  Vector2 m_contentStartPosition;
  Bounds m_viewBounds, m_contentBounds;
  Bounds m_prevViewBounds, m_prevContentBounds;
  Vector2 m_prevPosition;
  bool m_hasPrev = false;
};

const TypeInfo& Reflect(TypeTag<ScrollRect::MovementType>);
const TypeInfo& Reflect(TypeTag<ScrollRect>);

}  // namespace engine::ui
