// UI trees carried by object templates: instantiated, laid out, and driven by pointers.

#include <gtest/gtest.h>

#include "engine/core/object_template.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine::ui {
namespace {

using testing::UiHarness;

// A "ref" is a path from the template's root that leaves out the root's own name: "Volume/Fill" is
// the child Fill of Volume, under Panel. Enum fields are given by name, such as "Clamped".
// Components without "fields" keep their defaults, and the expectations below lean on some of
// these, such as the slider's minimum and the grid's spacing.
constexpr const char* PANEL = R"({"template": 1, "root": {
  "name": "Panel",
  "components": [
    {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, -100]}},
    {"type": "engine.ui.Image", "fields": {"color": [0, 0, 0, 0.5]}},
    {"type": "engine.ui.CanvasGroup", "fields": {"alpha": 0.5}}
  ],
  "children": [
    {"name": "Ok", "components": [
      {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                     "anchoredPosition": [20, 20], "sizeDelta": [200, 60]}},
      {"type": "engine.ui.Image"},
      {"type": "engine.ui.Button", "fields": {"targetGraphic": {"ref": "Ok", "component": "engine.ui.Image"}}}
    ]},
    {"name": "Volume", "components": [
      {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                                     "sizeDelta": [300, 40]}},
      {"type": "engine.ui.Image"},
      {"type": "engine.ui.Slider", "fields": {"fillRect": {"ref": "Volume/Fill", "component": "engine.ui.RectTransform"},
                                               "maxValue": 4, "value": 1, "direction": "LeftToRight"}}
    ], "children": [
      {"name": "Fill", "components": [{"type": "engine.ui.RectTransform", "fields": {"sizeDelta": [0, 0]}}]}
    ]},
    {"name": "List", "components": [
      {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 200]}},
      {"type": "engine.ui.Image"},
      {"type": "engine.ui.ScrollRect", "fields": {"content": {"ref": "List/Content", "component": "engine.ui.RectTransform"},
                                                   "horizontal": false, "movementType": "Clamped"}}
    ], "children": [
      {"name": "Content", "components": [
        {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]}},
        {"type": "engine.ui.GridLayoutGroup", "fields": {"cellSize": [100, 50], "constraint": "FixedColumnCount", "constraintCount": 3}},
        {"type": "engine.ui.ContentSizeFitter", "fields": {"verticalFit": "PreferredSize"}}
      ], "children": [
        {"name": "A", "components": [{"type": "engine.ui.RectTransform"}]},
        {"name": "B", "components": [{"type": "engine.ui.RectTransform"}]},
        {"name": "C", "components": [{"type": "engine.ui.RectTransform"}]},
        {"name": "D", "components": [{"type": "engine.ui.RectTransform"}]},
        {"name": "E", "components": [{"type": "engine.ui.RectTransform"}]},
        {"name": "F", "components": [{"type": "engine.ui.RectTransform"}]},
        {"name": "G", "components": [{"type": "engine.ui.RectTransform"}]}]}
    ]}
  ]}})";

TEST(UiTemplateTest, TemplateCarriesAWorkingUiTree) {
  UiHarness ui;
  auto parsed = ObjectTemplate::ParseText(PANEL);
  // The fatal ASSERT form is used wherever the next lines dereference the value; a failed EXPECT
  // would go on into a null pointer or an empty result.
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  auto made = Instantiate(*parsed, &ui.Root());
  ASSERT_TRUE(made.Ok()) << made.Error();
  SceneObject* panel = *made;
  // Sizes that depend on layout are settled during a frame, so one has to pass before any
  // rectangle is read.
  ui.Step();

  auto* panelRect = panel->GetComponent<RectTransform>();
  ASSERT_NE(panelRect, nullptr);
  // The anchors stretch the panel over the whole canvas and sizeDelta takes 100 off each axis,
  // half on either side: 1280 - 100 = 1180 and 720 - 100 = 620, starting at 50, 50.
  EXPECT_EQ(ui.CanvasRect(*panelRect), (Rect{50, 50, 1180, 620}));
  auto* ok = panelRect->Find("Ok")->GetSceneObject()->GetComponent<Button>();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->targetGraphic.Get(), ok->GetSceneObject()->GetComponent<Image>()) << "references point into the copy";
  int clicks = 0;
  ok->onClick.AddListener([&] { ++clicks; });
  // Ok sits 20, 20 from the panel's corner at 50, 50, so it covers 70 to 270 by 70 to 130 and
  // contains the point 100, 100. Asking what a tap reaches does not click: the count is 1 after
  // the real tap that follows.
  EXPECT_EQ(ui.WhatTapReaches({100, 100}), "Canvas/Panel(Clone)/Ok");
  ui.Tap({100, 100});
  EXPECT_EQ(clicks, 1);

  auto* volume = panelRect->Find("Volume")->GetSceneObject()->GetComponent<Slider>();
  ASSERT_NE(volume, nullptr);
  // Value 1 in the range 0 to 4 gives 0.25. Fill has a sizeDelta of 0, so its width is that share
  // of the slider's 300, which is 75.
  EXPECT_FLOAT_EQ(volume->NormalizedValue(), 0.25f);
  EXPECT_FLOAT_EQ(ui.CanvasRect(*volume->fillRect).width, 75);

  auto* list = panelRect->Find("List")->GetSceneObject()->GetComponent<ScrollRect>();
  ASSERT_NE(list, nullptr);
  // Seven cells in three columns need three rows, 3 × 50 = 150. The template gives Content a
  // height of 0, so this number can only come from the grid and the size fitter. It is less than
  // the list's height of 200, which leaves nothing to scroll.
  EXPECT_FLOAT_EQ(list->content->GetRect().height, 150) << "three rows laid out by the frame's pass";
  EXPECT_NEAR(list->VerticalNormalizedPosition(), 0, 1e-5) << "content fits: reads 0";

  // Saved again, the tree reads back to the same document.
  auto saved = ObjectTemplate::FromLive(*panel);
  ASSERT_TRUE(saved.Ok()) << saved.Error();
  auto again = ObjectTemplate::ParseText(saved->Text());
  ASSERT_TRUE(again.Ok()) << again.Error();
  // The second copy is made from the saved text, not from the first document, so a field lost
  // while saving would show up in the checks below.
  auto copy = Instantiate(*again, &ui.Root());
  ASSERT_TRUE(copy.Ok()) << copy.Error();
  ui.Step();
  EXPECT_EQ(ui.CanvasRect(*(*copy)->GetComponent<RectTransform>()), (Rect{50, 50, 1180, 620}));
  // Children are compared rather than whole roots, because instantiation renames the root, as
  // "Panel(Clone)" in the tap path shows.
  EXPECT_EQ(ObjectTemplate::FromLive(**copy)->Json()["root"]["children"], saved->Json()["root"]["children"]);
}

}  // namespace
}  // namespace engine::ui
