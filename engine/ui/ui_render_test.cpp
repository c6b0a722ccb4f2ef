// Drawing UI trees: quads from graphics, clip rects from masks, alpha from groups, cameras.

#include <gtest/gtest.h>

#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/testing/pointer_recorder.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_utility.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

using testing::UiHarness;

// Collects what is drawn without a camera, at the current screen size. The mask ~0u has all its
// bits set, so no layer is left out.
render::DrawList Overlay() {
  render::DrawList list;
  render::CollectDrawSources({nullptr, Screen::Width(), Screen::Height(), ~0u}, list);
  return list;
}

TEST(UiRenderTest, GraphicsBecomeQuadsInHierarchyOrderWithGroupAlphaAndMaskClips) {
  UiHarness ui;
  Image& panel = ui.AddImage("Panel", {100, 100, 400, 300}, nullptr, Color{1, 0, 0, 1});
  panel.GetSceneObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  // Placed relative to the panel at (100, 100), the child spans x 50 to 150 and y 110 to 160, so
  // its left half sticks out of the panel.
  Image& child = ui.AddImage("Child", {-50, 10, 100, 50}, panel.GetRectTransform(), Color{0, 0, 1, 0.5f});
  // Added after the child, which must still be clipped by it.
  panel.GetSceneObject()->AddComponent<RectMask2D>();
  Image& hidden = ui.AddImage("Hidden", {0, 0, 10, 10});
  hidden.GetSceneObject()->SetActive(false);

  const render::DrawList list = Overlay();
  // Two quads for three images: the inactive one adds none. This stops the test before the
  // indexing below could run past the list.
  ASSERT_EQ(list.Quads().size(), 2u) << list.Dump();
  const render::Quad& back = list.Quads()[0];
  EXPECT_EQ(back.objectId, panel.GetSceneObject()->InstanceId());
  // Vertex 0 is the lower left corner and vertex 2 the opposite one, at (100 + 400, 100 + 300).
  EXPECT_EQ(back.vertices[0].position, (Vector2{100, 100}));
  EXPECT_EQ(back.vertices[2].position, (Vector2{500, 400}));
  // 0.5 * 255 = 127.5, rounded up to 128; the child's 0.25 * 255 = 63.75 likewise becomes 64.
  EXPECT_EQ(back.color, (render::Color32{255, 0, 0, 128})) << "the group's alpha is folded into the colour";
  const render::Quad& front = list.Quads()[1];
  EXPECT_EQ(front.color.a, 64) << "0.5 of the colour times 0.5 of the group";
  // Asserted before the value is used as an index, since NO_CLIP refers to no rect.
  ASSERT_NE(front.clip, render::NO_CLIP);
  EXPECT_EQ(list.ClipRects()[static_cast<size_t>(front.clip)], (render::ClipRect{100, 100, 500, 400}));

  // The mask clips raycasts too: the child's part outside the panel is not hit.
  child.GetSceneObject()->AddComponent<testing::PressRecorder>();
  // Both points lie within the child's own rect, but x 60 is left of the panel's edge at 100 and x
  // 120 is inside it.
  EXPECT_EQ(ui.WhatTapReaches({60, 120}), "");
  EXPECT_EQ(ui.WhatTapReaches({120, 120}), "Canvas/Panel/Child");
}

TEST(UiRenderTest, TextLabelsDrawTheirGlyphsWithEveryScriptFound) {
  UiHarness::Options options;
  options.scaleFactor = 2;
  UiHarness ui(options);
  Text& label = ui.Add<Text>("Label", {10, 10, 300, 40});
  label.SetText("Tiếng Việt 你好 AV");
  label.fontSize = 16;
  EXPECT_EQ(label.MissingGlyphs(), 0);
  const render::TextLayout layout = label.Layout();
  const render::DrawList list = Overlay();
  EXPECT_EQ(list.Quads().size(), layout.glyphs.size());
  for (const render::Quad& q : list.Quads()) {
    // The label starts at 10 * 2 = 20 pixels, and 2 of them are allowed for the bearing.
    EXPECT_GE(q.vertices[0].position.x, 18) << "canvas units times the scale factor (a bearing may reach left)";
    // The label's top edge is (10 + 40) * 2 = 100 pixels.
    EXPECT_LE(q.vertices[2].position.y, 100);
  }
  label.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_GT(label.PreferredWidth(), 100);
  EXPECT_GT(label.PreferredHeight(), 10);
}

TEST(UiRenderTest, CameraCanvasConvertsThroughItsCamera) {
  UiHarness ui;
  SceneObject* eye = SceneObject::Create("Camera");
  eye->GetTransform()->SetPosition({10, 5, -10});
  auto* camera = eye->AddComponent<render::Camera>();
  camera->orthographicSize = 5;  // 72 pixels a world unit on a 720-pixel screen
  ui.GetCanvas().renderMode = RenderMode::ScreenSpaceCamera;
  ui.GetCanvas().worldCamera = camera;
  // Lets the canvas take up the new mode and camera before positions are read from it.
  ui.Step();
  EXPECT_EQ(ui.GetCanvas().EventCamera(), camera);
  RectTransform& box = ui.AddRect("Box", {100, 100, 200, 100});
  const auto corners = box.GetWorldCorners();
  // The camera stands at z -10 and the canvas 100 in front of it, which gives 90.
  EXPECT_NEAR(corners[0].z, 90, 1e-3) << "planeDistance in front of the camera";
  // Projecting the corner back has to return the (100, 100) the box was placed at.
  const Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
  EXPECT_NEAR(screen.x, 100, 1e-2);
  EXPECT_NEAR(screen.y, 100, 1e-2);

  struct Case {
    Vector2 screen, local;
    bool inside;
  };
  // Local points are measured from the pivot. The box spans (100, 100) to (300, 200), so moving
  // the pivot to the middle and the position to (200, 150) leaves it in place.
  box.SetPivot({0.5f, 0.5f});
  box.SetAnchoredPosition({200, 150});
  // Each local point is the screen point less (200, 150): (100, 100) gives (-100, -50), the box's
  // corner, which counts as inside. At x 301 the offset is 101, one past the half width of 100.
  const Case cases[] = {{{200, 150}, {0, 0}, true}, {{100, 100}, {-100, -50}, true}, {{301, 150}, {101, 0}, false}};
  for (const Case& c : cases) {
    Vector2 withCamera, withoutCamera;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, c.screen, camera, withCamera));
    EXPECT_NEAR(withCamera.x, c.local.x, 1e-2);
    EXPECT_NEAR(withCamera.y, c.local.y, 1e-2);
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(box, c.screen, camera), c.inside);
    // The conversion succeeds without a camera too, so its result alone does not show that the
    // right camera was passed; the distance check does.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, c.screen, nullptr, withoutCamera));
    EXPECT_GT(std::abs(withoutCamera.x - c.local.x) + std::abs(withoutCamera.y - c.local.y), 1)
        << "without the camera the same point lands elsewhere";
  }

  // Taps reach a camera canvas's buttons through that camera.
  Button& button = ui.AddButton("Ok", {600, 300, 100, 60});
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // The button's centre: (600 + 50, 300 + 30).
  ui.Tap({650, 330});
  EXPECT_EQ(clicks, 1);
  render::DrawList list;
  render::CollectDrawSources({camera, 1280, 720, ~0u}, list);
  // Only the button draws here; the box is a bare rect with no graphic.
  EXPECT_EQ(list.Quads().size(), 1u) << "drawn in its camera's pass";
  EXPECT_TRUE(Overlay().Empty()) << "and not in the overlay";
}

}  // namespace
}  // namespace engine::ui
