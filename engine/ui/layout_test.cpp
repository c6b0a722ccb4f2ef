// Grid layouts for each start corner, axis and constraint; content size fitters; the pass.

#include <gtest/gtest.h>

#include "engine/testing/ui_harness.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/grid_layout_group.h"

namespace engine::ui {
namespace {

using testing::UiHarness;
using Corner = GridLayoutGroup::Corner;
using Axis = GridLayoutGroup::Axis;
using Constraint = GridLayoutGroup::Constraint;

struct Cell {
  int column, row;  // from the rect's top-left, in cells
};

// Children start at 10 x 10, so a cell of another size in a test can only come from the layout.
// The grid is added after its children and starts with default settings, which each test changes
// before running a pass.
GridLayoutGroup& MakeGrid(UiHarness& ui, int children, Rect rect = {0, 0, 300, 300}) {
  RectTransform& panel = ui.AddRect("Grid", rect);
  for (int i = 0; i < children; ++i) ui.AddRect("Cell" + std::to_string(i), {0, 0, 10, 10}, &panel);
  return *panel.GetSceneObject()->AddComponent<GridLayoutGroup>();
}

// Five children in a 300 x 300 rect with cells of 100 leave room for three cells along either
// axis, so the flexible cases give three columns when filling by rows and three rows when filling
// by columns.
TEST(LayoutTest, GridPlacesCellsFromEachStartCornerAlongEachAxis) {
  struct Case {
    const char* name;
    Corner corner;
    Axis axis;
    Constraint constraint;
    int count;
    std::vector<Cell> cells;
  };
  // Cells are listed in child order. A lower start corner means the bottom of the occupied block,
  // not of the rect: five cells in rows take two rows, so the lower left case starts in row 1, not
  // row 2. With two fixed rows, five children need ceil(5 / 2) = 3 columns.
  const Case cases[] = {
      {"upper left, rows", Corner::UpperLeft, Axis::Horizontal, Constraint::Flexible, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      {"upper right, rows", Corner::UpperRight, Axis::Horizontal, Constraint::Flexible, 2, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}},
      {"lower left, rows", Corner::LowerLeft, Axis::Horizontal, Constraint::Flexible, 2, {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}}},
      {"lower right, rows", Corner::LowerRight, Axis::Horizontal, Constraint::Flexible, 2, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}}},
      {"upper left, columns", Corner::UpperLeft, Axis::Vertical, Constraint::Flexible, 2, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}},
      {"lower right, columns", Corner::LowerRight, Axis::Vertical, Constraint::Flexible, 2, {{1, 2}, {1, 1}, {1, 0}, {0, 2}, {0, 1}}},
      {"two columns", Corner::UpperLeft, Axis::Horizontal, Constraint::FixedColumnCount, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}},
      {"two columns from the lower left", Corner::LowerLeft, Axis::Horizontal, Constraint::FixedColumnCount, 2, {{0, 2}, {1, 2}, {0, 1}, {1, 1}, {0, 0}}},
      {"two rows", Corner::UpperLeft, Axis::Horizontal, Constraint::FixedRowCount, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      {"two rows, filled by column", Corner::UpperLeft, Axis::Vertical, Constraint::FixedRowCount, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
      {"one column, constraint count 0 read as 1", Corner::UpperLeft, Axis::Horizontal, Constraint::FixedColumnCount, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
  };
  for (const Case& c : cases) {
    // A fresh harness for each case, so no layout state carries over.
    UiHarness ui;
    GridLayoutGroup& grid = MakeGrid(ui, static_cast<int>(c.cells.size()));
    grid.cellSize = {100, 100};
    grid.startCorner = c.corner;
    grid.startAxis = c.axis;
    grid.constraint = c.constraint;
    grid.constraintCount = c.count;
    ui.Step();
    for (size_t i = 0; i < c.cells.size(); ++i) {
      auto* cell = dynamic_cast<RectTransform*>(grid.GetTransform()->GetChild(static_cast<int>(i)));
      const Rect r = ui.CanvasRect(*cell);
      EXPECT_FLOAT_EQ(r.x, 100.0f * static_cast<float>(c.cells[i].column)) << c.name << ", cell " << i;
      // Canvas y points up while rows count down, so the top edge is compared: row 1 has its top
      // at 300 - 100 = 200.
      EXPECT_FLOAT_EQ(r.yMax(), 300.0f - 100.0f * static_cast<float>(c.cells[i].row)) << c.name << ", cell " << i;
      EXPECT_FLOAT_EQ(r.width, 100) << c.name;
    }
  }
}

// Uses different padding on each side and unequal spacing, so mixing up two sides or axes shifts
// an expected number.
TEST(LayoutTest, GridHonoursPaddingSpacingAndAlignmentAndSkipsInactiveChildren) {
  UiHarness ui;
  GridLayoutGroup& grid = MakeGrid(ui, 5);
  grid.cellSize = {80, 40};
  grid.spacing = {10, 5};
  grid.padding = {7, 3, 11, 0};
  grid.constraint = Constraint::FixedColumnCount;
  grid.constraintCount = 2;
  grid.childAlignment = TextAnchor::MiddleCenter;
  // Child 2 leaves the grid, so children 3 and 4 move up to become the third and fourth cells,
  // filling the second row.
  grid.GetTransform()->GetChild(2)->GetSceneObject()->SetActive(false);
  ui.Step();
  auto cell = [&](int i) { return ui.CanvasRect(*dynamic_cast<RectTransform*>(grid.GetTransform()->GetChild(i))); };
  // Four active cells in 2 x 2: a block of 170 x 85 (180 x 96 with padding) centred in 300 x 300.
  EXPECT_FLOAT_EQ(cell(0).x, 67);
  // Left over vertically is (300 - 96) / 2 = 102, plus 11 of top padding makes 113 from the top;
  // subtracting the cell height of 40 gives its lower edge, 147. Horizontally, (300 - 180) / 2 + 7
  // = 67.
  EXPECT_FLOAT_EQ(cell(0).y, 300 - 113 - 40);
  // One cell and one gap further right: 67 + 80 + 10 = 157.
  EXPECT_FLOAT_EQ(cell(1).x, 157);
  EXPECT_FLOAT_EQ(cell(3).x, 67) << "the inactive child takes no cell";
  // The second row starts 40 + 5 below the first, at 113 + 45 = 158 from the top.
  EXPECT_FLOAT_EQ(cell(4).y, 300 - 158 - 40);
  EXPECT_FLOAT_EQ(cell(4).height, 40);
}

// Follows one grid through growing, shrinking and a released axis, so each step relies on the
// state the previous one left.
TEST(LayoutTest, ContentSizeFitterFollowsTheGridEveryFrameAndOnAForcedRebuild) {
  UiHarness ui;
  GridLayoutGroup& grid = MakeGrid(ui, 7, {0, 0, 50, 50});
  grid.cellSize = {100, 100};
  grid.spacing = {4, 5};
  grid.padding = {1, 2, 10, 20};
  grid.constraint = Constraint::FixedColumnCount;
  grid.constraintCount = 3;
  auto* fitter = grid.GetSceneObject()->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* rect = dynamic_cast<RectTransform*>(grid.GetTransform());
  ui.Step();
  // Padding 1 + 2, three columns of 100 and two gaps of 4 make 311, whatever the starting width of
  // 50.
  EXPECT_FLOAT_EQ(rect->GetRect().width, 3 + 300 + 8);
  EXPECT_FLOAT_EQ(rect->GetRect().height, 30 + 300 + 10) << "three rows";

  // Leaves three active children, which fill exactly one row of three columns.
  for (int i = 3; i < 7; ++i) grid.GetTransform()->GetChild(i)->GetSceneObject()->SetActive(false);
  EXPECT_FLOAT_EQ(rect->GetRect().height, 340) << "nothing changes before a layout pass";
  LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  EXPECT_FLOAT_EQ(rect->GetRect().height, 30 + 100) << "one row after a forced rebuild";

  // The fourth active child opens a second row: two cells of 100 and one gap of 5 make 205, plus
  // 30 of padding.
  ui.AddRect("Late", {0, 0, 1, 1}, rect);
  ui.Step();
  EXPECT_FLOAT_EQ(rect->GetRect().height, 30 + 205) << "the frame's layout pass sees a new child";

  fitter->verticalFit = ContentSizeFitter::FitMode::Unconstrained;
  // Both sides are set to 10, but only the height may keep it: the next pass fits the width back
  // to 311.
  rect->SetSizeDelta({10, 10});
  ui.Step();
  EXPECT_FLOAT_EQ(rect->GetRect().height, 10);
  EXPECT_FLOAT_EQ(rect->GetRect().width, 311);
}

// Checks that height is worked out from the fitted width rather than the starting width of 10; the
// five cells stacked in a single column would need 250.
TEST(LayoutTest, FlexibleGridWidthFromAFitterDecidesItsRows) {
  UiHarness ui;
  GridLayoutGroup& grid = MakeGrid(ui, 5, {0, 0, 10, 10});
  grid.cellSize = {100, 50};
  auto* fitter = grid.GetSceneObject()->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
  // Runs the layout without stepping a frame.
  Canvas::ForceUpdateCanvases();
  const Rect r = dynamic_cast<RectTransform*>(grid.GetTransform())->GetRect();
  // sqrt(5) is about 2.24, so three columns of 100; five cells then take two rows of 50.
  EXPECT_FLOAT_EQ(r.width, 300) << "ceil(sqrt(5)) columns preferred";
  EXPECT_FLOAT_EQ(r.height, 100) << "two rows at that width";
}

}  // namespace
}  // namespace engine::ui
