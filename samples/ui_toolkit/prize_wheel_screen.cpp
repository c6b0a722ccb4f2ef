// The prize wheel: eight rewards on a ring, a highlight, and the draw button in the middle.
// A seeded draw is played until the highlight stops on its slot, and the result is shown.

#include <string>

#include "engine/testing/ui_harness.h"
#include "framework/ui/widgets/rotary_table_panel.h"
#include "samples/ui_toolkit/screen_kit.h"
#include "samples/ui_toolkit/toolkit_screens.h"

using engine::testing::UiHarness;
using namespace screen_kit;

namespace {

// The ring's slot corners, whole pixels so no trigonometry reaches the picture.
const engine::Vector2 RING[] = {{580, 540}, {745, 472}, {813, 310}, {745, 148},
                                {580, 80},  {415, 148}, {347, 310}, {415, 472}};
const char* const REWARDS[] = {"金币 x100", "钻石 x5", "药水 x3", "谢谢 Thanks", "金币 x500", "宝箱 Chest", "钻石 x20", "大奖 Jackpot"};

}  // namespace

void PlayPrizeWheel(UiHarness& ui) {
  ui.AddImage("Backdrop", {0, 0, 1280, 720}, nullptr, BACKDROP);
  Label(ui, "Title", {0, 650, 1280, 60}, "幸运转盘 Lucky Wheel", 34, GOLD);
  engine::ui::RectTransform& ring = ui.AddRect("Ring", {0, 0, 1280, 720});
  for (int i = 0; i < 8; ++i) {
    engine::ui::RectTransform& slot = *ui.AddImage("Reward" + std::to_string(i), {RING[i].x, RING[i].y, 120, 90}, &ring, PANEL).GetRectTransform();
    Label(ui, "Label", {0, 0, 120, 90}, REWARDS[i], 18, LIGHT, &slot);
  }
  // The highlight: a translucent gold face over the slot it is on.
  engine::ui::Image& halo = ui.AddImage("Halo", {RING[0].x, RING[0].y, 120, 90}, nullptr, {1, 0.8f, 0.25f, 0.55f});
  halo.raycastTarget = false;
  engine::ui::Button& draw = ui.AddButton("Draw", {560, 280, 160, 120});
  draw.GetSceneObject()->GetComponent<engine::ui::Image>()->color = {0.85f, 0.25f, 0.30f, 1};
  Label(ui, "Text", {0, 0, 160, 120}, "抽奖 Draw", 28, LIGHT, draw.GetSceneObject()->GetComponent<engine::ui::RectTransform>());
  auto& result = Label(ui, "Result", {0, 10, 1280, 50}, "", 26, LIGHT);

  auto* wheel = ui.Root().GetSceneObject()->AddComponent<RotaryTablePanel>();
  wheel->drawBtn = &draw;
  wheel->rewardImgTran = &ring;
  wheel->HaloImgTransform = halo.GetRectTransform();
  wheel->SetRandomSeed(20261226);

  ui.Step(30);
  ui.Tap({640, 340});
  for (int frame = 0; frame < 60 * 20 && !wheel->drawEnd; ++frame) ui.Step();
  result.SetText("恭喜获得 You won: " + std::string(REWARDS[wheel->rewardIndex]));
}
