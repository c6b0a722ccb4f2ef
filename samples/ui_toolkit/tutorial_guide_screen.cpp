// The tutorial guide sample: a village screen under a dimming guide mask. Step one's hole sits
// on the quest button; a tap on the bag is swallowed, the tap through the hole reaches the
// quest button, whose click moves the guide on to the shop, where the hole shrinks again.

#include <memory>
#include <string>

#include "engine/render/rasterizer.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/text.h"
#include "framework/ui/guide/event_permeate.h"
#include "framework/ui/guide/global_objs.h"
#include "framework/ui/guide/guide_mask_bhv.h"
#include "samples/ui_toolkit/screen_kit.h"

namespace {

using namespace engine;
using screen_kit::Label;

// Places a captioned button on the bottom bar. Callers pass x in steps of 240 for a width of 200,
// which leaves gaps of 40, and use the returned button to attach click handlers.
ui::Button& MenuButton(testing::UiHarness& ui, const std::string& name, float x, const std::string& text, Color color) {
  ui::Button& button = ui.AddButton(name, {x, 15, 200, 80});
  button.targetGraphic->color = color;
  Label(ui, "Label", {0, 0, 200, 80}, text, 24, Color{1, 1, 1, 1}, button.GetSceneObject()->GetComponent<ui::RectTransform>());
  return button;
}

// Later images cover earlier ones, so the order matters: sky before ground, walls before doors.
// The whole scene is built before the menu buttons, which therefore sit on top of the bottom bar.
void Village(testing::UiHarness& ui) {
  ui.AddImage("Sky", {0, 0, 960, 540}, nullptr, Color{0.45f, 0.7f, 0.95f, 1});
  ui.AddImage("Ground", {0, 0, 960, 200}, nullptr, Color{0.35f, 0.62f, 0.3f, 1});
  ui.AddImage("Inn", {140, 180, 160, 110}, nullptr, Color{0.72f, 0.47f, 0.3f, 1});
  ui.AddImage("InnRoof", {125, 290, 190, 40}, nullptr, Color{0.62f, 0.2f, 0.18f, 1});
  ui.AddImage("InnDoor", {200, 180, 40, 60}, nullptr, Color{0.35f, 0.22f, 0.12f, 1});
  ui.AddImage("Smithy", {610, 180, 200, 130}, nullptr, Color{0.6f, 0.6f, 0.62f, 1});
  ui.AddImage("SmithyRoof", {595, 310, 230, 45}, nullptr, Color{0.25f, 0.3f, 0.45f, 1});
  ui.AddImage("SmithyDoor", {690, 180, 40, 70}, nullptr, Color{0.3f, 0.25f, 0.2f, 1});
  ui::Image& bar = ui.AddImage("TopBar", {0, 490, 960, 50}, nullptr, Color{0.1f, 0.12f, 0.2f, 0.92f});
  Label(ui, "Coins", {10, 0, 360, 50}, "金币 Gold 1,250   钻石 Gems 80", 20, Color{1, 0.86f, 0.35f, 1}, bar.GetRectTransform());
  Label(ui, "Hero", {640, 0, 310, 50}, "Lv.3 勇者 Hero", 20, Color{1, 1, 1, 1}, bar.GetRectTransform());
  Label(ui, "Title", {280, 380, 400, 60}, "清风村 Breeze Village", 34, Color{1, 1, 1, 1}, nullptr);
  ui.AddImage("BottomBar", {0, 0, 960, 110}, nullptr, Color{0.12f, 0.12f, 0.18f, 0.95f});
}

}  // namespace

void PlayTutorialGuide(testing::UiHarness& ui) {
  Village(ui);
  ui::Button& shop = MenuButton(ui, "Shop", 30, "商店 Shop", Color{0.93f, 0.55f, 0.18f, 1});
  ui::Button& quests = MenuButton(ui, "Quests", 270, "任务 Quests", Color{0.25f, 0.55f, 0.92f, 1});
  ui::Button& bag = MenuButton(ui, "Bag", 510, "背包 Bag", Color{0.4f, 0.72f, 0.35f, 1});
  MenuButton(ui, "Settings", 750, "设置 Settings", Color{0.55f, 0.55f, 0.6f, 1});

  // Created after the village and the buttons and as large as the screen, so it lies over all of
  // them and meets a tap first.
  ui::Image& maskImage = ui.AddImage("GuideMask", {0, 0, 960, 540}, nullptr, Color{0, 0, 0, 0.72f});
  maskImage.material = std::make_shared<Material>("GuideMask.mat", render::GUIDE_MASK_SHADER);
  maskImage.GetSceneObject()->AddComponent<EventPermeate>();
  GuideMaskBhv& mask = *maskImage.GetSceneObject()->AddComponent<GuideMaskBhv>();
  // Created after the mask, so the tip is drawn above the dimming and stays readable.
  ui::Image& tip = ui.AddImage("Tip", {30, 175, 420, 90}, nullptr, Color{1, 0.96f, 0.84f, 1});
  ui::Text& tipText = Label(ui, "TipText", {10, 5, 400, 80}, "第一步：查看任务\nStep 1: open your quests", 22, Color{0.25f, 0.17f, 0.1f, 1}, tip.GetRectTransform());
  // The tip lines up with the button it talks about: 270 is the x of the quest button, and the
  // click handler later moves it to 30, the x of the shop button.
  tip.GetRectTransform()->SetAnchoredPosition({270, 175});

  // The canvas is a static pointer shared by the whole process, so this run sets it to its own
  // harness's canvas before the first DoGuide.
  GlobalObjs::s_canvas = &ui.GetCanvas();
  mask.DoGuide(quests.GetSceneObject());
  // The captures are pointers to objects living in the harness, not references to this function's
  // locals, because the harness goes on stepping after the function returns.
  quests.onClick.AddListener([text = &tipText, panel = tip.GetRectTransform(), guide = &mask, next = shop.GetSceneObject()] {
    text->SetText("第二步：去商店买一把剑\nStep 2: buy a sword at the shop");
    panel->SetAnchoredPosition({30, 175});
    guide->DoGuide(next);
  });
  // Would show if the mask let the tap through.
  bag.onClick.AddListener([text = &tipText] { text->SetText("背包已打开 Bag opened"); });

  // Gives the hole time to shrink onto the quest button before the first tap.
  ui.Step(40);
  // This is the exact middle of the bag button, {510 + 100, 15 + 40}, so without the mask the tap
  // would open the bag and replace the tip's text.
  ui.Tap({610, 55});  // the bag, outside the hole
  ui.Step(30);
  // The middle of the quest button, {270 + 100, 15 + 40}. Its click handler starts the second
  // step, so this tap has to come after the swallowed one.
  ui.Tap({370, 55});  // the quests, through the hole
  // Lets the hole settle on the shop before the picture is taken.
  ui.Step(120);
}
