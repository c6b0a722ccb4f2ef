/*
 * Turns anchors, size delta and pivot into a rectangle and keeps the Transform's local position in
 * step with them. Setters store a value and call Relayout, which places this pivot and then goes
 * down through the rect children. Sizes are not cached: GetRect works them out from the parent
 * chain at each call. Movement from outside takes the opposite path, through OnLocalPoseChanged
 * back into the anchored position, and m_placing keeps the two paths from feeding each other.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"

namespace engine::ui {

namespace {
float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
}  // namespace

void RectTransform::SetAnchorMin(Vector2 value) {
  // An unchanged value returns early, which spares a walk over the whole subtree; the other plain
  // setters do the same.
  if (value == m_anchorMin) return;
  m_anchorMin = value;
  Relayout();
}
void RectTransform::SetAnchorMax(Vector2 value) {
  if (value == m_anchorMax) return;
  m_anchorMax = value;
  Relayout();
}
void RectTransform::SetAnchoredPosition(Vector2 value) {
  if (value == m_anchoredPosition) return;
  m_anchoredPosition = value;
  Relayout();
}
void RectTransform::SetSizeDelta(Vector2 value) {
  if (value == m_sizeDelta) return;
  m_sizeDelta = value;
  Relayout();
}
// The anchored position stays, so the rect shifts around it: at width 100 with both anchors on one
// point, going from pivot 0.5 to 0 moves the left edge from -50 to 0.
void RectTransform::SetPivot(Vector2 value) {
  if (value == m_pivot) return;
  m_pivot = value;
  Relayout();
}

// With anchored x 20, width delta 100 and pivot 0.5, the minimum is 20 - 50 = -30 and the maximum
// 20 + 50 = 70.
Vector2 RectTransform::OffsetMin() const {
  return {m_anchoredPosition.x - m_sizeDelta.x * m_pivot.x, m_anchoredPosition.y - m_sizeDelta.y * m_pivot.y};
}
Vector2 RectTransform::OffsetMax() const {
  return {m_anchoredPosition.x + m_sizeDelta.x * (1 - m_pivot.x),
          m_anchoredPosition.y + m_sizeDelta.y * (1 - m_pivot.y)};
}
// Moves one corner and leaves the opposite one. From -30 to -10 the offset is 20: the size delta
// drops to 80, the position rises to 30, and the maximum stays 30 + 40 = 70.
void RectTransform::SetOffsetMin(Vector2 value) {
  const Vector2 offset = value - OffsetMin();
  m_sizeDelta -= offset;
  m_anchoredPosition += Vector2{offset.x * (1 - m_pivot.x), offset.y * (1 - m_pivot.y)};
  Relayout();
}
void RectTransform::SetOffsetMax(Vector2 value) {
  const Vector2 offset = value - OffsetMax();
  m_sizeDelta += offset;
  // The pivot's share of the growth goes into the position, which holds the minimum corner still.
  m_anchoredPosition += Vector2{offset.x * m_pivot.x, offset.y * m_pivot.y};
  Relayout();
}

Rect RectTransform::ParentRect() const {
  if (const auto* parent = dynamic_cast<const RectTransform*>(Parent())) return parent->GetRect();
  return {};
}

Rect RectTransform::GetRect() const {
  const Rect parent = ParentRect();
  // The anchored share of the parent plus the delta: a parent 400 wide with anchors 0 and 1 and a
  // delta of -20 gives 380. With equal anchors the delta is the size itself.
  const float width = parent.width * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x;
  const float height = parent.height * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y;
  return {-m_pivot.x * width, -m_pivot.y * height, width, height};
}

// The point between the anchors at the pivot's fraction, in the parent's local space. For a parent
// from -200 to 200, anchors 0 and 1 and pivot 0.5, it is -200 + 400 * 0.5 = 0.
Vector2 RectTransform::AnchorReference() const {
  const Rect parent = ParentRect();
  const Vector2 anchor{m_anchorMin.x + (m_anchorMax.x - m_anchorMin.x) * m_pivot.x,
                       m_anchorMin.y + (m_anchorMax.y - m_anchorMin.y) * m_pivot.y};
  return {parent.x + parent.width * anchor.x, parent.y + parent.height * anchor.y};
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  const Rect r = GetRect();
  return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
          Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> corners = GetLocalCorners();
  // Each corner is transformed by itself, so under rotation the result need not be axis-aligned.
  for (Vector3& c : corners) c = TransformPoint(c);
  return corners;
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
  const std::array<Vector3, 4> world = GetWorldCorners();
  for (int i = 0; i < 4; ++i) corners[i] = world[static_cast<size_t>(i)];
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const int a = static_cast<int>(axis);
  Vector2 delta = m_sizeDelta;
  // Solves the size formula for the delta: 300 wanted across a full span of 400 gives -100.
  SetAxis(delta, a, size - Axis(ParentRect().size(), a) * (Axis(m_anchorMax, a) - Axis(m_anchorMin, a)));
  SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  const int axis = edge == RectEdge::Top || edge == RectEdge::Bottom ? 1 : 0;
  const bool fromEnd = edge == RectEdge::Top || edge == RectEdge::Right;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  Vector2 anchorMin = m_anchorMin, anchorMax = m_anchorMax, sizeDelta = m_sizeDelta, position = m_anchoredPosition;
  SetAxis(anchorMin, axis, anchor);
  SetAxis(anchorMax, axis, anchor);
  SetAxis(sizeDelta, axis, size);
  const float pivot = Axis(m_pivot, axis);
  // The position is the pivot's, so the part of the size between edge and pivot is added to the
  // inset. Inset 10, size 100 and pivot 0.5 give 60 from the left and -60 from the right.
  SetAxis(position, axis, fromEnd ? -inset - size * (1 - pivot) : inset + size * pivot);
  // All four values are compared and stored together, so the subtree is laid out once and not
  // after each change.
  if (anchorMin == m_anchorMin && anchorMax == m_anchorMax && sizeDelta == m_sizeDelta &&
      position == m_anchoredPosition)
    return;
  m_anchorMin = anchorMin;
  m_anchorMax = anchorMax;
  m_sizeDelta = sizeDelta;
  m_anchoredPosition = position;
  Relayout();
}

void RectTransform::SetLocalXY(Vector2 xy) {
  const Vector3 local = LocalPosition();
  if (local.x == xy.x && local.y == xy.y) return;
  // Marks the move as our own while the base class reports it; otherwise OnLocalPoseChanged would
  // recompute the anchored position from it.
  m_placing = true;
  SetLocalPosition({xy.x, xy.y, local.z});
  m_placing = false;
}

// Children are visited even if this pivot stayed put, since a change of size alone moves their
// anchors. The walk stops at a plain Transform, because rects below one use an empty parent rect.
void RectTransform::Relayout() {
  SetLocalXY(AnchorReference() + m_anchoredPosition);
  for (int i = 0, n = ChildCount(); i < n; ++i)
    if (auto* child = dynamic_cast<RectTransform*>(GetChild(i))) child->Relayout();
}

void RectTransform::OnLocalPoseChanged() {
  if (m_placing) return;
  // Someone moved the transform itself (a tween, a world-position-keeping re-parent): the
  // anchored position follows, so the two never disagree.
  const Vector3 local = LocalPosition();
  // The reverse of the sum in Relayout. Children need no new layout, as their positions are local
  // and this rect's size has not changed.
  m_anchoredPosition = Vector2{local.x, local.y} - AnchorReference();
}

// The same anchors now refer to another parent's rect, so size and position must be worked out
// again.
void RectTransform::OnParentChanged() { Relayout(); }

// The offsets are marked transient because they are derived from the size delta, pivot and
// anchored position listed above them. The rect has no setter and is read as x, y, width, height.
const TypeInfo& Reflect(TypeTag<RectTransform>) {
  static const TypeInfo& type = TypeBuilder<RectTransform>("engine.ui.RectTransform")
                                    .Base<Transform>()
                                    .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
                                    .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
                                    .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
                                    .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
                                    .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                                              &RectTransform::SetAnchoredPosition)
                                    .Property("offsetMin", &RectTransform::OffsetMin, &RectTransform::SetOffsetMin)
                                    .Transient()
                                    .Property("offsetMax", &RectTransform::OffsetMax, &RectTransform::SetOffsetMax)
                                    .Transient()
                                    .Property("rect", [](const RectTransform& t) {
                                      const Rect r = t.GetRect();
                                      return Vector4{r.x, r.y, r.width, r.height};
                                    })
                                    .Register();
  return type;
}

}  // namespace engine::ui
