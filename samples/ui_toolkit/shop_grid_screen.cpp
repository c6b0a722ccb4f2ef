// A shop of six items in a grid, wired by name through the panel's binder: the names, prices
// and gold come in through UGUITool::SetText, and each buy button's callback spends gold and
// marks its card sold. Two taps buy two items.

#include <memory>
#include <string>
#include <vector>

#include "framework/resources/prefab_binder.h"
#include "framework/ui/binding/ugui_tool.h"
#include "samples/ui_toolkit/screen_kit.h"
#include "samples/ui_toolkit/toolkit_screens.h"

using engine::testing::UiHarness;
using namespace screen_kit;

namespace {

// One row of the shop table; the index of a row also picks the card's place in the grid and the
// suffix of its binder names.
struct Item {
  const char* name;
  int price;
  engine::Color color;
};

const Item ITEMS[] = {
    {"铁剑 Sword", 120, {0.70f, 0.74f, 0.80f, 1}}, {"盾牌 Shield", 90, {0.45f, 0.60f, 0.85f, 1}},
    {"药水 Potion", 30, {0.85f, 0.30f, 0.35f, 1}}, {"弓 Bow", 150, {0.60f, 0.45f, 0.30f, 1}},
    {"宝石 Gem", 300, {0.40f, 0.85f, 0.65f, 1}},   {"卷轴 Scroll", 60, {0.90f, 0.85f, 0.60f, 1}},
};

// Lower left corner of a card, three to a row, with integer division giving the row and y falling
// as rows go down. Index 4 is column 1 of row 1, so {140 + 340, 330 - 250} = {480, 80}.
engine::Vector2 CardOrigin(int index) { return {140.0f + 340 * (index % 3), 330.0f - 250 * (index / 3)}; }

}  // namespace

void PlayShopGrid(UiHarness& ui) {
  ui.AddImage("Backdrop", {0, 0, 1280, 720}, nullptr, BACKDROP);
  engine::ui::RectTransform& panel = *ui.AddImage("ShopPanel", {100, 40, 1080, 640}, nullptr, PANEL).GetRectTransform();
  auto& title = Label(ui, "Title", {0, 570, 1080, 60}, "", 34, LIGHT, &panel);
  auto& goldText = Label(ui, "Gold", {740, 570, 300, 60}, "", 26, GOLD, &panel, engine::ui::TextAnchor::MiddleRight);
  auto* binder = panel.GetSceneObject()->AddComponent<PrefabBinder>();
  // These strings are the keys the later SetText calls use, so a key changed here must be changed
  // there too.
  binder->items = {{"Title", &title}, {"Gold", &goldText}};

  for (int i = 0; i < static_cast<int>(std::size(ITEMS)); ++i) {
    const engine::Vector2 at = CardOrigin(i);
    // The card gets no parent, unlike the title and gold labels on the panel, so CardOrigin can
    // serve both here and as the base of the tap positions below.
    engine::ui::RectTransform& card = *ui.AddImage("Card" + std::to_string(i), {at.x, at.y, 300, 220}, nullptr, SLOT).GetRectTransform();
    ui.AddImage("Icon", {100, 110, 100, 90}, &card, ITEMS[i].color);
    auto& name = Label(ui, "Name", {0, 70, 300, 36}, "", 22, LIGHT, &card);
    auto& price = Label(ui, "Price", {0, 8, 150, 50}, "", 22, GOLD, &card);
    engine::ui::Button& buy = ui.AddButton("Buy", {160, 10, 125, 48}, &card);
    buy.GetSceneObject()->GetComponent<engine::ui::Image>()->color = {0.25f, 0.65f, 0.35f, 1};
    auto& buyText = Label(ui, "Text", {0, 0, 125, 48}, "购买 Buy", 20, LIGHT, buy.GetSceneObject()->GetComponent<engine::ui::RectTransform>());
    // Objects on different cards share names such as Name and Buy, so the index is appended to
    // keep the binder keys unique: card 4 gets Name4, Price4, Buy4 and BuyText4.
    const std::string n = std::to_string(i);
    binder->items.push_back({"Name" + n, &name});
    binder->items.push_back({"Price" + n, &price});
    binder->items.push_back({"Buy" + n, &buy});
    binder->items.push_back({"BuyText" + n, &buyText});
  }

  // What the game's screen code does: fill the texts and bind the buttons by name.
  auto gold = std::make_shared<int>(500);
  UGUITool::SetText(binder, "Title", "道具商店 Item Shop");
  UGUITool::SetText(binder, "Gold", "金币 " + std::to_string(*gold));
  for (int i = 0; i < static_cast<int>(std::size(ITEMS)); ++i) {
    const std::string n = std::to_string(i);
    UGUITool::SetText(binder, "Name" + n, ITEMS[i].name);
    UGUITool::SetText(binder, "Price" + n, std::to_string(ITEMS[i].price));
    // The callback runs after this loop has moved on, so the index and suffix are captured by
    // value. All six callbacks share one gold counter through the shared_ptr, which also keeps it
    // alive after this function returns.
    UGUITool::SetButton(binder, "Buy" + n, [binder, gold, i, n](engine::SceneObject* button) {
      // Too little gold leaves the counter and the card as they were; a price equal to the
      // remaining gold still goes through.
      if (*gold < ITEMS[i].price) return;
      *gold -= ITEMS[i].price;
      UGUITool::SetText(binder, "Gold", "金币 " + std::to_string(*gold));
      UGUITool::SetText(binder, "BuyText" + n, "已购 Sold");
      button->GetComponent<engine::ui::Image>()->color = {0.35f, 0.35f, 0.40f, 1};
      // A sold card stops reacting, so another tap cannot charge for the same item twice.
      button->GetComponent<engine::ui::Button>()->interactable = false;
    });
  }

  ui.Step();
  // The buy button starts at {160, 10} in its card and measures 125 by 48, so an offset of {220,
  // 34} hits close to its middle. Card 0 is tapped at {360, 364} and card 4 at {700, 114}; gold
  // goes from 500 to 380, then to 80.
  ui.Tap({CardOrigin(0).x + 220, CardOrigin(0).y + 34});
  ui.Tap({CardOrigin(4).x + 220, CardOrigin(4).y + 34});
  ui.Step(2);
}
