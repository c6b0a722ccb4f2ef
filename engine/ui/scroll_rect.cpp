/*
 * Scrolls a content rect by drag, wheel, inertia and normalised position. Drags, wheel steps and
 * frame motion work out an anchored position and apply it through SetContentAnchoredPosition;
 * setting a normalised position shifts the local position directly. The decisions rest on cached
 * view and content bounds in the viewport's local space, so UpdateBounds must run before
 * CalculateOffset measures how far the content has left its range. LateUpdate runs the spring or
 * inertia, samples the velocity during a drag, and reports changes against the state it last
 * recorded.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/tween/smooth_damp.h"
#include "engine/ui/rect_utility.h"

namespace engine::ui {

namespace {
// Lets the per-axis loops write through an index: 0 is x, anything else is y. The const overload
// below also serves temporaries such as size().
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far content dragged `overStretching` past the edge shows: less and less the further it
// goes. A viewport with no size shows none.
float RubberDelta(float overStretching, float viewSize) {
  // Also keeps the division by viewSize below away from zero.
  if (viewSize <= 0) return 0;
  // The result keeps the sign of the stretch and approaches viewSize without reaching it. Dragging
  // 100 past the edge of a 300 view shows 300 * (1 - 1 / 1.183), about 46.5.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}
}  // namespace

// Returns true when the caller must drop the value. The error carries the object's path, so the
// faulty scroll rect can be found in the scene.
bool ScrollRect::Refuse(const char* what, float value) const {
  if (std::isfinite(value)) return false;
  Log::Error(std::string("ScrollRect ") + what + " must be finite, got " + std::to_string(value), GetSceneObject()->Path());
  return true;
}

void ScrollRect::SetElasticity(float value) {
  if (!Refuse("elasticity", value)) m_elasticity = value;
}
void ScrollRect::SetDecelerationRate(float value) {
  if (!Refuse("decelerationRate", value)) m_decelerationRate = value;
}
void ScrollRect::SetVelocity(Vector2 value) {
  // One bad component drops the whole vector. A bad x ends the check, so two bad components log a
  // single error.
  if (!Refuse("velocity.x", value.x) && !Refuse("velocity.y", value.y)) m_velocity = value;
}

// Null when no viewport is set and the object's own transform is not a RectTransform, so callers
// check the result.
RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* view = viewport.Get()) return view;
  return dynamic_cast<RectTransform*>(GetTransform());
}

ScrollRect::Bounds ScrollRect::ContentBoundsInView() const {
  const RectTransform* view = ViewRect();
  const RectTransform* c = content.Get();
  if (view == nullptr || c == nullptr) return {};
  // Starts inside out, so the first corner sets both ends.
  Bounds bounds{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
                {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
  // Taking each of the corners, not just two opposite ones, keeps the box right when the content
  // is rotated relative to the view.
  for (const Vector3& corner : c->GetWorldCorners()) {
    const Vector3 local = view->InverseTransformPoint(corner);
    bounds.min = {std::min(bounds.min.x, local.x), std::min(bounds.min.y, local.y)};
    bounds.max = {std::max(bounds.max.x, local.x), std::max(bounds.max.y, local.y)};
  }
  return bounds;
}

void ScrollRect::ComputeBounds(Bounds& viewBounds, Bounds& contentBounds) const {
  const RectTransform* view = ViewRect();
  if (view == nullptr) return;
  const Rect viewRect = view->GetRect();
  viewBounds = {viewRect.min(), viewRect.max()};
  const RectTransform* c = content.Get();
  if (c == nullptr) {
    contentBounds = {};
    return;
  }
  contentBounds = ContentBoundsInView();
  // A content smaller than the view scrolls as if it were view-sized, around its pivot, so
  // it rests at the edge its pivot names and has nothing hidden.
  Vector2 size = contentBounds.size();
  Vector2 centre = (contentBounds.min + contentBounds.max) * 0.5f;
  const Vector2 excess = viewBounds.size() - size;
  const Vector2 pivot = c->Pivot();
  for (int axis = 0; axis < 2; ++axis) {
    // An axis on which the content is at least view-sized keeps its real bounds.
    if (At(excess, axis) <= 0) continue;
    // Moves the centre so that the widened box grows away from the pivot's side. Content 300 wide
    // in a 400 view with pivot x 0 has an excess of 100: the centre moves right by 50, and a box
    // whose left edge touched the view's now matches the view exactly.
    At(centre, axis) -= At(excess, axis) * (At(pivot, axis) - 0.5f);
    At(size, axis) = At(viewBounds.size(), axis);
  }
  contentBounds = {centre - size * 0.5f, centre + size * 0.5f};
}

void ScrollRect::UpdateBounds() { ComputeBounds(m_viewBounds, m_contentBounds); }

// Returns the correction to add so that the content, once moved by `delta`, covers the view again;
// zero means it already does. With a view from 0 to 300 and content from -700 to 300, a delta of
// -50 brings the top to 250 and the answer is +50. It reads the cached bounds, so they must match
// the content's current position.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{};
  if (movementType == MovementType::Unrestricted) return offset;
  const Vector2 min = m_contentBounds.min + delta, max = m_contentBounds.max + delta;
  if (horizontal) {
    // One edge per axis is enough: ComputeBounds makes the content at least view-sized, so a gap
    // cannot open on both sides at once. The 0.001 margin stops rounding from counting as a gap.
    if (min.x > m_viewBounds.min.x + 0.001f) {
      offset.x = m_viewBounds.min.x - min.x;
    } else if (max.x < m_viewBounds.max.x - 0.001f) {
      offset.x = m_viewBounds.max.x - max.x;
    }
  }
  if (vertical) {
    if (max.y < m_viewBounds.max.y - 0.001f) {
      offset.y = m_viewBounds.max.y - max.y;
    } else if (min.y > m_viewBounds.min.y + 0.001f) {
      offset.y = m_viewBounds.min.y - min.y;
    }
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.Get();
  if (c == nullptr) return;
  const Vector2 current = c->AnchoredPosition();
  // A locked axis keeps its present value, so callers may pass a position computed for both.
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position == current) return;
  c->SetAnchoredPosition(position);
  // Callers go on to compare or measure the cached bounds, which the move has just made stale.
  UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  // Stops coasting content before a drag begins; other buttons leave it moving.
  if (eventData.button == InputButton::Left) m_velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left || !IsActiveAndEnabled() || content == nullptr) return;
  RectTransform* view = ViewRect();
  if (view == nullptr) return;
  UpdateBounds();
  // A failed conversion leaves its output alone, so without this the start point of an earlier
  // drag would remain.
  m_pointerStartLocal = {};
  RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position, eventData.pressEventCamera,
                                                           m_pointerStartLocal);
  m_contentStartPosition = content->AnchoredPosition();
  m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!m_dragging || eventData.button != InputButton::Left || !IsActiveAndEnabled() || content == nullptr) return;
  RectTransform* view = ViewRect();
  Vector2 local;
  if (view == nullptr ||
      !RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position, eventData.pressEventCamera, local))
    return;
  UpdateBounds();
  // Measured from the start of the drag rather than from the last event, so the rubber band's
  // shortening does not build up from event to event.
  Vector2 position = m_contentStartPosition + (local - m_pointerStartLocal);
  // The bounds describe the content where it is now, so the proposed position is passed as a
  // difference from there.
  const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    // The offset has already put the content on the edge; this lets part of the stretch back out.
    // Pulled 100 below the top of a 300 view, the position goes from -100 to 0 and then to about
    // -46.5.
    for (int axis = 0; axis < 2; ++axis)
      if (At(offset, axis) != 0) At(position, axis) -= RubberDelta(At(offset, axis), At(m_viewBounds.size(), axis));
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  // The velocity is kept, because LateUpdate carries on with it once the drag flag is down.
  if (eventData.button == InputButton::Left) m_dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  if (!IsActiveAndEnabled() || content == nullptr) return;
  UpdateBounds();
  Vector2 delta = eventData.scrollDelta;
  delta.y = -delta.y;  // wheel up shows what lies above: the content moves down
  // With a single scrolling axis the stronger wheel direction drives it, so a sideways wheel still
  // scrolls a vertical list: after the flip above, (3, -1) becomes (0, 3).
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  // Makes the elastic return three times slower in the next LateUpdate, so the spring does not
  // fight the wheel.
  if (eventData.IsScrolling()) m_scrolling = true;
  Vector2 position = content->AnchoredPosition() + delta * scrollSensitivity;
  // Elastic content may pass the edge here; LateUpdate brings it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->AnchoredPosition());
  SetContentAnchoredPosition(position);
}

// Makes the first LateUpdate after enabling report the position even if nothing moved.
void ScrollRect::OnEnable() { m_hasPrev = false; }

void ScrollRect::OnDisable() {
  m_dragging = false;
  m_scrolling = false;
  m_velocity = {};
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (c == nullptr) return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  // A frame without time must skip this block: the velocity sample below divides by dt.
  if (dt > 0) {
    Vector2 offset = CalculateOffset({});
    // During a drag the pointer owns the position, so neither spring nor inertia may touch it.
    if (!m_dragging && (offset != Vector2{} || m_velocity != Vector2{})) {
      Vector2 position = c->AnchoredPosition();
      for (int axis = 0; axis < 2; ++axis) {
        if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
          float speed = At(m_velocity, axis);
          // The floor keeps an elasticity of zero from giving a zero smooth time.
          const float smoothTime = std::max(0.0001f, m_scrolling ? m_elasticity * 3 : m_elasticity);
          const float from = At(c->AnchoredPosition(), axis);
          At(position, axis) = SmoothDamp(from, from + At(offset, axis), speed, smoothTime,
                                          std::numeric_limits<float>::infinity(), dt);
          // Cuts off the slow tail, so the velocity reaches exactly zero and the motion ends.
          if (std::fabs(speed) < 1) speed = 0;
          At(m_velocity, axis) = speed;
        } else if (inertia) {
          float& v = At(m_velocity, axis);
          // Raising the rate to dt makes the decay independent of the frame rate: at 0.135, a
          // velocity of 600 falls to 81 after one second, however many frames that takes.
          v *= std::pow(m_decelerationRate, dt);
          if (std::fabs(v) < 1) v = 0;
          At(position, axis) += v * dt;
        } else {
          At(m_velocity, axis) = 0;
        }
      }
      // Inertia may have carried the content past the edge within this frame.
      if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->AnchoredPosition());
      SetContentAnchoredPosition(position);
    }
    if (m_dragging && inertia) {
      // Blends the measured speed in gradually, which evens out jerky pointer input: at dt 0.02
      // the velocity goes 20% of the way to the new sample.
      const Vector2 fresh = (c->AnchoredPosition() - m_prevPosition) / dt;
      m_velocity = Vector2::Lerp(m_velocity, fresh, dt * 10);
    }
  }
  if (!m_hasPrev || m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
      c->AnchoredPosition() != m_prevPosition) {
    // Recorded before the listeners run, so a listener that moves the content causes another
    // report next frame instead of having its move absorbed.
    UpdatePrevData();
    onValueChanged.Invoke(NormalizedPosition());
  }
  m_scrolling = false;
}

void ScrollRect::UpdatePrevData() {
  m_prevPosition = content ? content->AnchoredPosition() : Vector2{};
  m_prevViewBounds = m_viewBounds;
  m_prevContentBounds = m_contentBounds;
  m_hasPrev = true;
}

// Works on fresh local bounds instead of the cached ones, so a read is current even right after
// the content was moved from outside.
float ScrollRect::Normalized(int axis) const {
  Bounds view, contentBounds;
  ComputeBounds(view, contentBounds);
  const float hidden = At(contentBounds.size(), axis) - At(view.size(), axis);
  // Content that fits has no range to divide by.
  if (content == nullptr || hidden <= 0.001f) return 0;
  // With 1000 hidden and the content's left edge 250 left of the view's, this gives 0.25.
  return (At(view.min, axis) - At(contentBounds.min, axis)) / hidden;
}

void ScrollRect::SetNormalized(int axis, float value) {
  if (Refuse(axis == 0 ? "horizontalNormalizedPosition" : "verticalNormalizedPosition", value)) return;
  RectTransform* c = content.Get();
  if (c == nullptr) return;
  UpdateBounds();
  // With nothing hidden the value has no say: the content only goes to its resting edge.
  const float hidden = std::max(0.0f, At(m_contentBounds.size(), axis) - At(m_viewBounds.size(), axis));
  // The lower or left content edge lies `value * hidden` before the view's: 0.7 with 700 hidden
  // puts it 490 below the view's bottom.
  const float targetMin = At(m_viewBounds.min, axis) - value * hidden;
  Vector3 local = c->LocalPosition();
  const float current = axis == 0 ? local.x : local.y;
  const float wanted = current + targetMin - At(m_contentBounds.min, axis);
  // Skips shifts too small to matter, which also leaves the velocity running.
  if (std::fabs(current - wanted) > 0.01f) {
    (axis == 0 ? local.x : local.y) = wanted;
    c->SetLocalPosition(local);
    // Otherwise leftover inertia would carry the content off the position just set.
    At(m_velocity, axis) = 0;
    UpdateBounds();
  }
}

Vector2 ScrollRect::NormalizedPosition() const { return {Normalized(0), Normalized(1)}; }
void ScrollRect::SetNormalizedPosition(Vector2 value) {
  // Both components are checked before either is applied, so a bad y cannot leave x already moved.
  if (Refuse("normalizedPosition.x", value.x) || Refuse("normalizedPosition.y", value.y)) return;
  SetNormalized(0, value.x);
  SetNormalized(1, value.y);
}
float ScrollRect::HorizontalNormalizedPosition() const { return Normalized(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalized(0, value); }
float ScrollRect::VerticalNormalizedPosition() const { return Normalized(1); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalized(1, value); }

const TypeInfo& Reflect(TypeTag<ScrollRect::MovementType>) {
  static const TypeInfo& type = EnumBuilder<ScrollRect::MovementType>("engine.ui.ScrollRect.MovementType")
                                    .Entry("Unrestricted", ScrollRect::MovementType::Unrestricted)
                                    .Entry("Elastic", ScrollRect::MovementType::Elastic)
                                    .Entry("Clamped", ScrollRect::MovementType::Clamped)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<ScrollRect>) {
  // The tuned values are registered with their setters, which hold the finite check, while the
  // fields are exposed as plain members. The static makes registration happen once, on the first
  // call.
  static const TypeInfo& type =
      TypeBuilder<ScrollRect>("engine.ui.ScrollRect")
          .Base<Behaviour>()
          .Field("content", &ScrollRect::content)
          .Field("viewport", &ScrollRect::viewport)
          .Field("horizontal", &ScrollRect::horizontal)
          .Field("vertical", &ScrollRect::vertical)
          .Field("movementType", &ScrollRect::movementType)
          .Field("inertia", &ScrollRect::inertia)
          .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
          .Property("elasticity", &ScrollRect::Elasticity, &ScrollRect::SetElasticity)
          .Property("decelerationRate", &ScrollRect::DecelerationRate, &ScrollRect::SetDecelerationRate)
          .Property("velocity", &ScrollRect::Velocity, &ScrollRect::SetVelocity)
          .Transient()
          .Property("horizontalNormalizedPosition", &ScrollRect::HorizontalNormalizedPosition,
                    &ScrollRect::SetHorizontalNormalizedPosition)
          .Transient()
          .Property("verticalNormalizedPosition", &ScrollRect::VerticalNormalizedPosition,
                    &ScrollRect::SetVerticalNormalizedPosition)
          .Transient()
          .Method("StopMovement", &ScrollRect::StopMovement)
          .Register();
  return type;
}

}  // namespace engine::ui
