/*
 * Arranges active child rects in a grid of equal cells, and reports the size that grid needs. The
 * work is split into four passes: horizontal inputs, horizontal layout, vertical inputs, vertical
 * layout. The vertical inputs reuse the children gathered by an earlier horizontal pass and, for a
 * flexible grid, read the rect's width, so the width has to be settled by then. Positions are set
 * in the last pass, when both dimensions are known.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"

namespace engine::ui {

namespace {
float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// Rounds up: 7 children at 3 per line need (7 + 2) / 3 = 3 lines. A non-positive `per` puts one
// child on each line.
int CeilDiv(int count, int per) { return per <= 0 ? count : (count + per - 1) / per; }

// Cells that fit along an axis of `space` (at least one; unbounded for a non-positive pitch).
int CellsThatFit(float space, int padding, float cell, float spacing) {
  const float pitch = cell + spacing;
  if (pitch <= 0) return INT_MAX;
  // One spacing is added because n cells have n - 1 gaps. For space 320, cell 100 and spacing 10,
  // 330 / 110 gives 3 cells; the 0.001 keeps rounding error from turning that exact fit into 2.
  const float fit = std::floor((space - static_cast<float>(padding) + spacing + 0.001f) / pitch);
  return fit < 1 ? 1 : (fit > static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(fit));
}
}  // namespace

// Inactive children and those without a RectTransform take no cell, so the remaining ones close up
// in child order.
void GridLayoutGroup::CollectChildren() {
  m_children.clear();
  Transform* self = GetTransform();
  for (int i = 0, n = self->ChildCount(); i < n; ++i) {
    auto* child = dynamic_cast<RectTransform*>(self->GetChild(i));
    if (child && child->GetSceneObject()->ActiveInHierarchy()) m_children.push_back(child);
  }
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  CollectChildren();
  const int count = static_cast<int>(m_children.size());
  int minColumns = 1, preferredColumns = 1;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = ConstraintCount();
  } else if (constraint == Constraint::FixedRowCount) {
    minColumns = preferredColumns = CeilDiv(count, ConstraintCount());
  } else {
    // A flexible grid prefers to be roughly square: 10 children give ceil(3.16) = 4 columns, while
    // its minimum stays at one column.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  }
  const auto width = [&](int columns) {
    // The last column has no gap after it, so one spacing comes off: 3 columns of 100 with spacing
    // 10 are 330 - 10 = 320 wide, plus padding.
    return static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * static_cast<float>(columns) - spacing.x;
  };
  m_min.x = width(minColumns);
  // With no children the flexible root gives 0 columns; the max raises that to the minimum.
  m_preferred.x = width(std::max(preferredColumns, minColumns));
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  // Does not gather children itself, so it counts whatever the last CollectChildren call found.
  const int count = static_cast<int>(m_children.size());
  int rows = 1;
  if (constraint == Constraint::FixedColumnCount) {
    rows = CeilDiv(count, ConstraintCount());
  } else if (constraint == Constraint::FixedRowCount) {
    rows = ConstraintCount();
  } else {
    const auto* rect = dynamic_cast<const RectTransform*>(GetTransform());
    const float width = rect ? rect->GetRect().width : 0;
    // Rows depend on the current width: 7 children in a width that fits 3 columns need 3 rows.
    rows = CeilDiv(count, CellsThatFit(width, padding.horizontal(), cellSize.x, spacing.x));
  }
  const float height = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
  // Minimum and preferred height are equal, since the row count is already fixed by the columns.
  m_min.y = m_preferred.y = height;
}

// Shares out the space left over after cells and padding. The alignment value reads as a 3 by 3
// table, column by % 3 and row by / 3, giving fractions 0, 0.5 or 1. With 500 available, 320
// required, padding 10 on both sides and the middle column, the offset is 10 + (500 - 340) * 0.5 =
// 90. If the cells need more than there is, the leftover is negative and a centred grid spills
// over both edges.
float GridLayoutGroup::StartOffset(int axis, float requiredSpace) const {
  const auto* rect = dynamic_cast<const RectTransform*>(GetTransform());
  const float available = rect ? Along(rect->GetRect().size(), axis) : 0;
  const float required = requiredSpace + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const int alignment = static_cast<int>(childAlignment);
  const float fraction = axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + (available - required) * fraction;
}

void GridLayoutGroup::SetLayoutHorizontal() {
  // Cell sizes first, so the vertical inputs of the cells' own contents see them.
  CollectChildren();
  for (RectTransform* child : m_children) {
    // Equal min and max anchors stop the child stretching with its parent, so the size delta is
    // the cell size itself.
    child->SetAnchorMin({0, 1});
    child->SetAnchorMax({0, 1});
    child->SetSizeDelta(cellSize);
  }
}

void GridLayoutGroup::SetLayoutVertical() {
  CollectChildren();
  const int count = static_cast<int>(m_children.size());
  // Besides saving work, this keeps the clamps below valid, as their upper bound must be at least
  // 1.
  if (count == 0) return;
  const auto* rect = dynamic_cast<const RectTransform*>(GetTransform());
  const Vector2 size = rect ? rect->GetRect().size() : Vector2{};

  int cellsX = 1, cellsY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellsX = ConstraintCount();
    // The other dimension stays at one line until the children overflow the fixed one: 5 children
    // in 3 columns give 2 rows.
    if (count > cellsX) cellsY = CeilDiv(count, cellsX);
  } else if (constraint == Constraint::FixedRowCount) {
    cellsY = ConstraintCount();
    if (count > cellsY) cellsX = CeilDiv(count, cellsY);
  } else {
    cellsX = CellsThatFit(size.x, padding.horizontal(), cellSize.x, spacing.x);
    cellsY = CellsThatFit(size.y, padding.vertical(), cellSize.y, spacing.y);
  }

  // An odd corner value fills from the right, and a value of 2 or more fills from the bottom.
  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis, actualX, actualY;
  if (startAxis == Axis::Horizontal) {
    perMainAxis = cellsX;
    // Counts the columns and rows really occupied, so alignment centres the used block: 2 children
    // where 5 columns fit make a block 2 wide.
    actualX = std::clamp(cellsX, 1, count);
    actualY = std::clamp(cellsY, 1, CeilDiv(count, perMainAxis));
  } else {
    perMainAxis = cellsY;
    actualY = std::clamp(cellsY, 1, count);
    actualX = std::clamp(cellsX, 1, CeilDiv(count, perMainAxis));
  }
  const Vector2 required{static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                         static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
  const Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};

  for (int i = 0; i < count; ++i) {
    int x, y;
    if (startAxis == Axis::Horizontal) {
      // Horizontal filling runs along a row first: with 3 per row, child 4 lands at x = 1, y = 1.
      // Vertical filling swaps the two roles.
      x = i % perMainAxis;
      y = i / perMainAxis;
    } else {
      x = i / perMainAxis;
      y = i % perMainAxis;
    }
    // Mirrors within the occupied columns: with 3 in use, x = 0 becomes 2.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    RectTransform* child = m_children[static_cast<size_t>(i)];
    child->SetInsetAndSizeFromParentEdge(RectEdge::Left, start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
    // The inset is measured from the top edge, so larger y means further down.
    child->SetInsetAndSizeFromParentEdge(RectEdge::Top, start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
  }
}

// The static local registers the type on the first call; later calls return the same reference.
// The other Reflect functions here work the same way.
const TypeInfo& Reflect(TypeTag<GridLayoutGroup::Corner>) {
  static const TypeInfo& type = EnumBuilder<GridLayoutGroup::Corner>("engine.ui.GridLayoutGroup.Corner")
                                    .Entry("UpperLeft", GridLayoutGroup::Corner::UpperLeft)
                                    .Entry("UpperRight", GridLayoutGroup::Corner::UpperRight)
                                    .Entry("LowerLeft", GridLayoutGroup::Corner::LowerLeft)
                                    .Entry("LowerRight", GridLayoutGroup::Corner::LowerRight)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<GridLayoutGroup::Axis>) {
  static const TypeInfo& type = EnumBuilder<GridLayoutGroup::Axis>("engine.ui.GridLayoutGroup.Axis")
                                    .Entry("Horizontal", GridLayoutGroup::Axis::Horizontal)
                                    .Entry("Vertical", GridLayoutGroup::Axis::Vertical)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<GridLayoutGroup::Constraint>) {
  static const TypeInfo& type = EnumBuilder<GridLayoutGroup::Constraint>("engine.ui.GridLayoutGroup.Constraint")
                                    .Entry("Flexible", GridLayoutGroup::Constraint::Flexible)
                                    .Entry("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount)
                                    .Entry("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<GridLayoutGroup>) {
  static const TypeInfo& type =
      TypeBuilder<GridLayoutGroup>("engine.ui.GridLayoutGroup")
          .Base<Behaviour>()
          .Property("padding", [](const GridLayoutGroup& g) { return Vector4{static_cast<float>(g.padding.left), static_cast<float>(g.padding.right), static_cast<float>(g.padding.top), static_cast<float>(g.padding.bottom)}; },
                    [](GridLayoutGroup& g, Vector4 v) {
                      // Padding holds whole units, so the casts drop fractions toward zero: 4.9
                      // becomes 4.
                      g.padding = {static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.z), static_cast<int>(v.w)};
                    })
          .Field("cellSize", &GridLayoutGroup::cellSize)
          .Field("spacing", &GridLayoutGroup::spacing)
          .Field("startCorner", &GridLayoutGroup::startCorner)
          .Field("startAxis", &GridLayoutGroup::startAxis)
          .Field("childAlignment", &GridLayoutGroup::childAlignment)
          .Field("constraint", &GridLayoutGroup::constraint)
          .Field("constraintCount", &GridLayoutGroup::constraintCount)
          .Register();
  return type;
}

}  // namespace engine::ui
