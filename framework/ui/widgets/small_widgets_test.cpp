// The small widgets under real touches and frames.

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/testing/ui_harness.h"
#include "framework/ui/widgets/small_widgets.h"

namespace {

using engine::testing::UiHarness;

TEST(CameraColTest, PansByTheFactorAndClampsToTheBounds) {
  struct Row {
    float from, by, to;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // With the factor at 0.1, 0 by 100 gives -10 and stops at -5.5, and -5.4 by 1 lands right on the
  // bound. The last three rows must leave the position alone.
  const Row rows[] = {{0, 100, -5.5f}, {5, -10, 5.5f}, {2, 0, 2}, {1, 10, 0}, {-5.4f, 1, -5.5f},
                      {1, nan, 1},     {1, inf, 1},    {1, -inf, 1}};
  UiHarness ui;
  // No CameraCol is added here; the singleton supplies the one under test.
  CameraCol* camera = CameraCol::Instance();
  camera->GetTransform()->SetPosition({0, 3, -10});
  for (const Row& row : rows) {
    camera->GetTransform()->SetPosition({row.from, 3, -10});
    camera->SetCameraPos(row.by);
    const engine::Vector3 at = camera->GetTransform()->Position();
    EXPECT_NEAR(at.x, row.to, 1e-6) << row.from << " by " << row.by;
    // Only x may move.
    EXPECT_EQ(at.y, 3);
    EXPECT_EQ(at.z, -10);
  }
}

TEST(ButtonHandlerTest, ThePressScalesTheParentUntilReleaseOrDisable) {
  UiHarness ui;
  engine::ui::RectTransform& card = ui.AddRect("Card", {100, 100, 300, 300});
  // The handler sits on a child of the card, since it scales its parent and not itself.
  auto* handler = ui.AddImage("Press", {50, 50, 200, 200}, &card).GetSceneObject()->AddComponent<ButtonHandler>();
  ui.Down(0, {200, 200});
  EXPECT_EQ(card.LocalScale(), (engine::Vector3{1.2f, 1.2f, 1.2f}));
  ui.Up(0, {200, 200});
  EXPECT_EQ(card.LocalScale(), engine::Vector3::One());
  ui.Down(0, {200, 200});
  // The pointer is still down here, so only the disable can bring the scale back. The late release
  // below must then change nothing.
  handler->SetEnabled(false);
  EXPECT_EQ(card.LocalScale(), engine::Vector3::One());
  ui.Up(0, {200, 200});
  EXPECT_EQ(card.LocalScale(), engine::Vector3::One());
}

TEST(SZUIRenderQueueTest, SetsItsOwnCopyOfTheMaterialOnceOrEveryFrame) {
  UiHarness ui;
  // This local pointer keeps the material shared for the whole test, so each graphic the widget
  // touches has to clone it.
  auto shared = std::make_shared<engine::Material>("Glow.mat");
  engine::ui::Image& glow = ui.AddImage("Glow", {0, 0, 100, 100});
  engine::ui::Image& child = ui.AddImage("Spark", {0, 0, 10, 10}, glow.GetRectTransform());
  engine::ui::Image& other = ui.AddImage("Other", {200, 0, 100, 100});
  glow.material = child.material = other.material = shared;

  auto* queue = glow.GetSceneObject()->AddComponent<SZUIRenderQueue>();
  // Set before the first frame, when Start applies it.
  queue->renderQueue = 3100;
  ui.Step();
  EXPECT_EQ(glow.material->renderQueue(), 3100);
  EXPECT_NE(glow.material, shared) << "its own instance";
  EXPECT_EQ(shared->renderQueue(), 3000) << "other users of the material keep theirs";
  EXPECT_EQ(child.material, shared) << "children only when asked";
  EXPECT_FALSE(queue->Enabled()) << "once by default";

  queue->runOnlyOnce = false;
  queue->isSetChildrens = true;
  queue->renderQueue = 4000;
  // The widget switched itself off after its first pass, so the new settings need it enabled
  // again.
  queue->SetEnabled(true);
  ui.Step();
  EXPECT_EQ(glow.material->renderQueue(), 4000);
  EXPECT_EQ(child.material->renderQueue(), 4000);
  // Stands for other code changing the queue between frames; the next pass overwrites it.
  glow.material->SetRenderQueue(1);
  ui.Step();
  EXPECT_EQ(glow.material->renderQueue(), 4000) << "re-applied every frame";
  EXPECT_TRUE(queue->Enabled());
  EXPECT_EQ(other.material, shared);
  EXPECT_EQ(shared->renderQueue(), 3000);
}

TEST(Empty4RaycastTest, CatchesTapsOverItsRectAndDrawsNothing) {
  UiHarness ui;
  int clicks = 0;
  ui.AddButton("Behind", {100, 100, 200, 200}).onClick.AddListener([&] { ++clicks; });
  ui.Step();
  // Taken before the blocker exists, so an equal dump later shows that it adds nothing to the
  // drawing.
  const std::string before = ui.DrawListDump();
  EXPECT_EQ(ui.WhatTapReaches({150, 150}), "Canvas/Behind");
  // Added after the button and over the whole 1280 by 720 area, so it lies in front.
  auto& blocker = ui.Add<Empty4Raycast>("Blocker", {0, 0, 1280, 720});
  ui.Step();
  EXPECT_EQ(blocker.alphaHitTestMinimumThreshold, -1);
  EXPECT_EQ(blocker.color.a, 0);
  EXPECT_EQ(ui.DrawListDump(), before);
  EXPECT_EQ(ui.WhatTapReaches({150, 150}), "") << "the blocker takes the tap and has no handler";
  ui.Tap({150, 150});
  EXPECT_EQ(clicks, 0);
}

TEST(InputUtilsTest, SwitchesTheEventSystemOnceOneExists) {
  UiHarness ui;
  int clicks = 0;
  ui.AddButton("Ok", {100, 100, 200, 200}).onClick.AddListener([&] { ++clicks; });
  // Relies on no earlier InputUtils being alive, as the instance is static and shared by all tests
  // in the process.
  InputUtils::DisablePlayerInput();
  ui.Tap({150, 150});
  EXPECT_EQ(clicks, 1) << "no InputUtils yet: nothing happens";

  auto* utils = ui.Root().GetSceneObject()->AddComponent<InputUtils>();
  utils->EventSystem = &ui.Events();
  EXPECT_EQ(InputUtils::Instance(), utils);
  InputUtils::DisablePlayerInput();
  ui.Tap({150, 150});
  EXPECT_EQ(clicks, 1);
  InputUtils::EnablePlayerInput();
  ui.Tap({150, 150});
  EXPECT_EQ(clicks, 2);
  engine::DestroyImmediate(utils);
  // Input is on at this point, so the third click shows that the call did nothing.
  InputUtils::DisablePlayerInput();
  ui.Tap({150, 150});
  EXPECT_EQ(clicks, 3) << "a destroyed instance counts as none";
}

}  // namespace
