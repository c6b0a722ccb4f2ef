#pragma once
// Layout interfaces. An ILayoutElement tells its rect's minimum and preferred sizes (a grid's
// from its cells, text from its glyphs, an image from its sprite). An ILayoutController sets
// sizes and positions: self controllers (content size fitters) size their own rect, group
// controllers place their children. The layout pass (LayoutRebuilder) asks the elements
// bottom-up and the controllers top-down, horizontally first, since wrapping and flexible
// grids need the width to decide their height. Main thread only.

#include "engine/ui/rect_transform.h"

namespace engine::ui {

class ILayoutElement {
 public:
  // Called children first, before any size of this axis is read.
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float MinWidth() const { return 0; }
  virtual float PreferredWidth() const { return 0; }
  virtual float MinHeight() const { return 0; }
  virtual float PreferredHeight() const { return 0; }

 protected:
  ~ILayoutElement() = default;
};

class ILayoutController {
 public:
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
  // Self controllers run before the group controllers on the same object.
  virtual bool IsSelfController() const { return false; }

 protected:
  ~ILayoutController() = default;
};

struct LayoutUtility {
  // The largest of the enabled layout elements on the rect's object (0 without any).
  static float GetMinSize(const RectTransform& rect, RectAxis axis);
  static float GetPreferredSize(const RectTransform& rect, RectAxis axis);
};

struct LayoutRebuilder {
  // Runs the layout pass over `root` and everything below it, now.
  static void ForceRebuildLayoutImmediate(RectTransform& root);
};

}  // namespace engine::ui
