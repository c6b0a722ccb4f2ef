#pragma once
// GridLayoutGroup: places the active rect children in a grid of equal cells, filling rows (or
// columns) from a start corner. Its preferred size is what the cells need, so a content size
// fitter beside it grows the rect with the children. Main thread only.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class GridLayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  RectOffset padding;
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;  // read as at least 1

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  float MinWidth() const override { return m_min.x; }
  float PreferredWidth() const override { return m_preferred.x; }
  float MinHeight() const override { return m_min.y; }
  float PreferredHeight() const override { return m_preferred.y; }
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 private:
  void CollectChildren();
  int ConstraintCount() const { return constraintCount < 1 ? 1 : constraintCount; }
  float StartOffset(int axis, float requiredSpace) const;

  std::vector<RectTransform*> m_children;
  Vector2 m_min, m_preferred;
};

const TypeInfo& Reflect(TypeTag<GridLayoutGroup::Corner>);
const TypeInfo& Reflect(TypeTag<GridLayoutGroup::Axis>);
const TypeInfo& Reflect(TypeTag<GridLayoutGroup::Constraint>);
const TypeInfo& Reflect(TypeTag<GridLayoutGroup>);

}  // namespace engine::ui
