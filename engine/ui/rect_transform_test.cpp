// Rect geometry: anchors and pivots to world corners, live updates, screen conversions.

#include "engine/ui/rect_transform.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/testing/ui_harness.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_utility.h"

namespace engine::ui {
namespace {

using testing::UiHarness;

// EXPECT rather than ASSERT, so a wrong rect reports each of its values that differs. `where`
// names the case, because many cases share these lines, and 1e-3 absorbs float rounding.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& where) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << where;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << where;
  EXPECT_NEAR(actual.width, expected.width, 1e-3) << where;
  EXPECT_NEAR(actual.height, expected.height, 1e-3) << where;
}

// Expected rects follow from size = anchor span * parent size + size delta, and lower left = pivot
// point - pivot * size. In the stretched row the width is 400 - 20 = 380, the pivot point sits at
// x = 100 + 200 = 300, and the rect starts at 300 - 190 = 110.
TEST(RectTransformTest, AnchorsAndPivotsPlaceTheWorldCorners) {
  struct Case {
    const char* name;
    // Anchors are fractions of the parent, the pivot a fraction of the rect itself. The pivot may
    // leave 0 to 1: with (2, -1), a 10 x 10 rect anchored at (300, 150) starts at (300 - 20, 150 +
    // 10).
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;  // in canvas units
  };
  // The parent covers (100, 50) to (500, 250).
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 125, 100, 50}},
      {"centred, offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-30, 20}, {100, 50}, {220, 145, 100, 50}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 60, 380, 180}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {440, 210, 50, 30}},
      {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {105, 55, 10, 10}},
      {"horizontal band", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 10}, {0, 40}, {100, 160, 400, 40}},
      {"top left pivot", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100}, {100, 150, 100, 100}},
      {"pivot outside the rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {2, -1}, {0, 0}, {10, 10}, {280, 160, 10, 10}},
      {"half stretched", {0.25f, 0}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 50, 200, 100}},
  };
  UiHarness ui;
  RectTransform& parent = ui.AddRect("Parent", {100, 50, 400, 200});
  for (const Case& c : cases) {
    // Earlier cases stay behind as siblings; the expected rects depend on the parent alone.
    SceneObject* object = SceneObject::Create(c.name, &parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchorMin(c.anchorMin);
    rect->SetAnchorMax(c.anchorMax);
    rect->SetPivot(c.pivot);
    rect->SetSizeDelta(c.size);
    rect->SetAnchoredPosition(c.position);
    ExpectRect(ui.CanvasRect(*rect), c.expected, c.name);
    // Corners run clockwise from the bottom left. The shared coordinates are compared exactly,
    // which works because the rect is unrotated.
    const auto corners = rect->GetWorldCorners();
    EXPECT_EQ(corners[0].x, corners[1].x) << c.name << ": 0 bottom-left, 1 top-left";
    EXPECT_LT(corners[0].y, corners[1].y) << c.name;
    EXPECT_EQ(corners[2].y, corners[1].y) << c.name << ": 2 top-right";
    EXPECT_EQ(corners[3].x, corners[2].x) << c.name << ": 3 bottom-right";
  }
}

// No frame is stepped between a change and the read that follows it, so a layout refreshed only
// once per frame would fail here.
TEST(RectTransformTest, WorldValuesAreCurrentRightAfterAChange) {
  UiHarness ui;
  RectTransform& parent = ui.AddRect("Parent", {0, 0, 400, 200});
  RectTransform& child = ui.AddRect("Child", {0, 0, 10, 10}, &parent);
  child.SetAnchorMin({0, 0});
  child.SetAnchorMax({1, 1});
  child.SetSizeDelta({0, 0});
  child.SetPivot({0.5f, 0.5f});
  child.SetAnchoredPosition({0, 0});
  RectTransform& grandchild = ui.AddRect("Grandchild", {0, 0, 10, 10}, &child);
  grandchild.SetAnchorMin({1, 1});
  grandchild.SetAnchorMax({1, 1});

  // Only the parent is touched. The child spans it with a zero size delta and becomes 600 x 300,
  // which carries the grandchild's anchor point to (600, 300).
  parent.SetSizeDelta({600, 300});
  ExpectRect(ui.CanvasRect(child), {0, 0, 600, 300}, "stretched child follows its parent");
  ExpectRect(ui.CanvasRect(grandchild), {600, 300, 10, 10}, "and so does its anchored child");

  // Moving the transform itself keeps the anchored position in step.
  child.SetLocalPosition({310, 160, 0});
  // The child's anchors span the parent, so its anchored position counts from the parent's centre
  // (300, 150): 310 - 300 = 10 and 160 - 150 = 10.
  EXPECT_FLOAT_EQ(child.AnchoredPosition().x, 10);
  EXPECT_FLOAT_EQ(child.AnchoredPosition().y, 10);
  // This puts the pivot back on the parent's centre, which the re-parenting numbers below rely on.
  child.SetPosition({300, 150, 0});
  EXPECT_FLOAT_EQ(child.AnchoredPosition().x, 0);

  // A re-parent that keeps the world position re-derives the anchored position.
  RectTransform& other = ui.AddRect("Other", {50, 50, 100, 100});
  // The grandchild stays anchored to its parent's top right corner, now (150, 150) instead of
  // (600, 300). Holding the world position therefore takes an anchored position of (450, 150).
  grandchild.SetParent(&other, true);
  ExpectRect(ui.CanvasRect(grandchild), {600, 300, 10, 10}, "world position stays");
  EXPECT_FLOAT_EQ(grandchild.AnchoredPosition().x, 600 - 150);
  // With false the anchored (450, 150) is kept and counted from the new parent's corner at (600,
  // 300), so this time the world position moves.
  grandchild.SetParent(&parent, false);
  ExpectRect(ui.CanvasRect(grandchild), {600 + 450, 300 + 150, 10, 10}, "the anchored position comes along");

  // Offsets are views of the same values.
  child.SetOffsetMin({10, 20});
  // Offsets run from the anchors to the rect's own corners: it spans (10, 20) to (600 - 30, 300 -
  // 40), which is 560 x 240.
  child.SetOffsetMax({-30, -40});
  ExpectRect(ui.CanvasRect(child), {10, 20, 560, 240}, "offsets");
  // The inset is measured inwards from the parent's top edge, so the child's top lies at 300 - 5 =
  // 295.
  child.SetInsetAndSizeFromParentEdge(RectEdge::Top, 5, 50);
  EXPECT_NEAR(ui.CanvasRect(child).yMax(), 295, 1e-3);
  EXPECT_NEAR(ui.CanvasRect(child).height, 50, 1e-3);
  // The 70 is the resulting width, not a delta on the parent's 600.
  child.SetSizeWithCurrentAnchors(RectAxis::Horizontal, 70);
  EXPECT_NEAR(ui.CanvasRect(child).width, 70, 1e-3);
}

// A scale factor of 2 halves the root's size in canvas units, while world corners stay in screen
// pixels. CanvasRect undoes the factor.
TEST(RectTransformTest, CanvasCoversTheScreenAtItsScaleFactor) {
  UiHarness::Options options;
  options.scaleFactor = 2;
  UiHarness ui(options);
  const Rect root = ui.Root().GetRect();
  EXPECT_FLOAT_EQ(root.width, 640);
  EXPECT_FLOAT_EQ(root.height, 360);
  RectTransform& box = ui.AddRect("Box", {10, 20, 30, 40});
  // The left edge is 10 * 2 = 20 and the top edge (20 + 40) * 2 = 120.
  const auto corners = box.GetWorldCorners();
  EXPECT_FLOAT_EQ(corners[0].x, 20) << "world units are screen pixels";
  EXPECT_FLOAT_EQ(corners[2].y, 120);
  ExpectRect(ui.CanvasRect(box), {10, 20, 30, 40}, "canvas units");
}

// The expected factors fit a reference of 800 x 600, which the test leaves at its default. Match 0
// follows the width (1600 / 800 = 2) and match 1 the height (600 / 600 = 1). At 0.5 the factors 2
// and 0.5 give 1, their geometric mean; a plain average would give 1.25.
TEST(RectTransformTest, CanvasScalerFitsAReferenceResolution) {
  struct Case {
    int width, height;
    float match, scale;
  };
  const Case cases[] = {
      {1600, 1200, 0, 2}, {1600, 600, 0, 2}, {1600, 600, 1, 1}, {1600, 300, 0.5f, 1}, {400, 300, 0.25f, 0.5f},
  };
  for (const Case& c : cases) {
    UiHarness::Options options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    UiHarness ui(options);
    auto* scaler = ui.Root().GetSceneObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->matchWidthOrHeight = c.match;
    // The scaler is configured through plain fields after the canvas exists, so the factor is read
    // only once a frame has run.
    ui.Step();
    EXPECT_NEAR(ui.GetCanvas().ScaleFactor(), c.scale, 1e-5) << c.width << "x" << c.height << " match " << c.match;
    EXPECT_NEAR(ui.Root().GetRect().width, static_cast<float>(c.width) / c.scale, 1e-2);
  }
}

// On an overlay the local point is the pixel distance from the pivot divided by the scale factor.
// The pivot sits at pixel (200, 140), so (300, 200) becomes (100 / 2, 60 / 2) = (50, 30).
TEST(RectTransformTest, ScreenPointsConvertToLocalPointsWithoutACamera) {
  struct Case {
    const char* name;
    Vector2 screen;
    Vector2 local;
    bool inside;
  };
  UiHarness::Options options;
  options.scaleFactor = 2;
  UiHarness ui(options);
  // 100 x 60 canvas units at (50, 40), pivot in the middle: screen (100..300, 80..200).
  RectTransform& rect = ui.AddRect("Rect", {50, 40, 100, 60});
  rect.SetPivot({0.5f, 0.5f});
  rect.SetAnchoredPosition({100, 70});
  const Case cases[] = {
      {"centre", {200, 140}, {0, 0}, true},
      {"bottom-left corner", {100, 80}, {-50, -30}, true},
      {"top-right corner", {300, 200}, {50, 30}, true},
      {"just outside", {301, 140}, {50.5f, 0}, false},
      {"far away", {0, 0}, {-100, -70}, false},
  };
  for (const Case& c : cases) {
    Vector2 local;
    // Conversion succeeds for points outside the rect too, since it meets the rect's whole plane;
    // only the containment check looks at the edges.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, c.screen, nullptr, local)) << c.name;
    EXPECT_NEAR(local.x, c.local.x, 1e-3) << c.name;
    EXPECT_NEAR(local.y, c.local.y, 1e-3) << c.name;
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rect, c.screen), c.inside) << c.name;
  }

  // Rotated a quarter turn: screen right is local down.
  rect.SetLocalEulerAngles({0, 0, 90});
  // The point lies 20 pixels, or 10 canvas units, right of the pivot, and undoing the quarter turn
  // maps that to (0, -10).
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {220, 140}, nullptr, local));
  EXPECT_NEAR(local.x, 0, 1e-3);
  EXPECT_NEAR(local.y, -10, 1e-3);

  // Turned edge-on, the screen ray never meets the plane.
  rect.SetLocalEulerAngles({0, 90, 0});
  // An arbitrary starting value that shows whether a failed conversion wrote to its output.
  Vector3 world{7, 7, 7};
  EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, {200, 140}, nullptr, world));
  EXPECT_EQ(world, (Vector3{7, 7, 7}));
}

}  // namespace
}  // namespace engine::ui
