#pragma once
// RectTransform: a transform laid out as a rectangle inside its parent's rectangle.
//
// The rectangle comes from anchors (fractions of the parent rect), the size delta (what is
// added to the anchored span) and the pivot (the point of the rect the position refers to).
// The anchored position is the pivot's offset from the anchor reference point. The local
// position of the underlying Transform is kept in step eagerly: every change re-places this
// rect and the rects below it at once, so world values read right after a change are current
// without waiting for a layout pass. A rect whose parent is not a RectTransform (or that has
// none) treats the parent rect as empty at the origin. Main thread only.

#include <array>

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/ui/rect.h"

namespace engine::ui {

enum class RectAxis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

class RectTransform : public Transform {
 public:
  RectTransform() = default;

  Vector2 AnchorMin() const { return m_anchorMin; }
  void SetAnchorMin(Vector2 value);
  Vector2 AnchorMax() const { return m_anchorMax; }
  void SetAnchorMax(Vector2 value);
  Vector2 AnchoredPosition() const { return m_anchoredPosition; }
  void SetAnchoredPosition(Vector2 value);
  Vector2 SizeDelta() const { return m_sizeDelta; }
  void SetSizeDelta(Vector2 value);
  Vector2 Pivot() const { return m_pivot; }
  void SetPivot(Vector2 value);
  // Lower-left and upper-right corners relative to the anchors (views of the values above).
  Vector2 OffsetMin() const;
  void SetOffsetMin(Vector2 value);
  Vector2 OffsetMax() const;
  void SetOffsetMax(Vector2 value);

  // The rect in this transform's own space: (0, 0) is the pivot.
  Rect GetRect() const;
  // Corners 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  void GetWorldCorners(Vector3 (&corners)[4]) const;

  // Sets the size along one axis, keeping the anchors (the size delta absorbs the change).
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors this rect to one edge of the parent, `inset` from it, `size` long on that axis.
  void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

  // The parent's rect (empty at the origin when the parent is not a RectTransform).
  Rect ParentRect() const;

 protected:
  void OnParentChanged() override;
  void OnLocalPoseChanged() override;

 private:
  Vector2 AnchorReference() const;
  // Places this rect's pivot from the anchored position, then every rect child.
  void Relayout();
  void SetLocalXY(Vector2 xy);

  Vector2 m_anchorMin{0.5f, 0.5f};
  Vector2 m_anchorMax{0.5f, 0.5f};
  Vector2 m_anchoredPosition{};
  Vector2 m_sizeDelta{100, 100};
  Vector2 m_pivot{0.5f, 0.5f};
  bool m_placing = false;  // our own SetLocalPosition, not a caller's
};

const TypeInfo& Reflect(TypeTag<RectTransform>);

}  // namespace engine::ui
