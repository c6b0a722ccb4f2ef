// A bag of twelve slots with three items that drag and drop. The sample's own event sink plays
// the game script: a drop on an empty slot moves the item there, a drop on a full one sends it
// back. The input moves the sword to the last slot, tries the potion on the shield's slot, and
// leaves the gem lifted in mid-drag over the bag.

#include <string>

#include "framework/core/script_events.h"
#include "framework/ui/widgets/drag.h"
#include "samples/ui_toolkit/screen_kit.h"
#include "samples/ui_toolkit/toolkit_screens.h"

using engine::testing::UiHarness;
using namespace screen_kit;

namespace {

constexpr int COLUMNS = 4;

engine::Vector2 SlotOrigin(int index) { return {300.0f + 175 * (index % COLUMNS), 440.0f - 175 * (index / COLUMNS)}; }
engine::Vector2 SlotCentre(int index) { return SlotOrigin(index) + engine::Vector2{75, 75}; }

// Accepts a drop on an empty slot; anything else goes back where it came from.
class BagScript : public ScriptEventSink {
 public:
  void CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args) override {
    if (eventName != "OnEndDrag" || args.size() != 3) return;
    engine::SceneObject* item = std::get<engine::Ref<engine::SceneObject>>(args[0]).Get();
    engine::SceneObject* target = std::get<engine::Ref<engine::SceneObject>>(args[1]).Get();
    engine::SceneObject* from = std::get<engine::Ref<engine::SceneObject>>(args[2]).Get();
    if (item == nullptr || from == nullptr) return;
    const bool emptySlot = target != nullptr && target->Name().rfind("Slot", 0) == 0 &&
                           target->GetTransform()->ChildCount() == 0;
    engine::Transform* home = emptySlot ? target->GetTransform() : from->GetTransform();
    Drag::SetPosandParent(item->GetTransform(), home);
  }
  bool CallClickEvent(engine::SceneObject&) override { return false; }
};

}  // namespace

void PlayInventory(UiHarness& ui) {
  ui.AddImage("Backdrop", {0, 0, 1280, 720}, nullptr, BACKDROP);
  engine::ui::RectTransform& bag = *ui.AddImage("Bag", {270, 60, 740, 600}, nullptr, PANEL).GetRectTransform();
  Label(ui, "Title", {0, 540, 740, 50}, "背包 Inventory", 30, LIGHT, &bag);
  engine::ui::RectTransform* slots[12];
  for (int i = 0; i < 12; ++i) {
    const engine::Vector2 at = SlotOrigin(i);
    slots[i] = ui.AddImage("Slot" + std::to_string(i), {at.x, at.y, 150, 150}, nullptr, SLOT).GetRectTransform();
  }
  engine::ui::RectTransform& top = ui.AddRect("Top", {0, 0, 1280, 720});
  struct Item {
    const char* name;
    const char* label;
    int slot;
    engine::Color color;
  };
  const Item items[] = {{"Sword", "剑 Sword", 0, {0.70f, 0.74f, 0.80f, 1}},
                        {"Shield", "盾 Shield", 5, {0.45f, 0.60f, 0.85f, 1}},
                        {"Potion", "药 Potion", 2, {0.85f, 0.30f, 0.35f, 1}},
                        {"Gem", "宝石 Gem", 9, {0.40f, 0.85f, 0.65f, 1}}};
  for (const Item& item : items) {
    engine::ui::RectTransform& rect = *ui.AddImage(item.name, {0, 0, 150, 150}, slots[item.slot], item.color).GetRectTransform();
    Label(ui, "Label", {0, 0, 150, 44}, item.label, 20, BACKDROP, &rect);
    rect.GetSceneObject()->AddComponent<Drag>()->OnInit(&top);
  }

  BagScript script;
  ScriptEventSink* previous = ScriptEvents::SetSink(&script);
  ui.Step();
  ui.Drag(SlotCentre(0), SlotCentre(11), 8);
  ui.Drag(SlotCentre(2), SlotCentre(5), 8);
  ui.Down(0, SlotCentre(9));
  for (int step = 1; step <= 6; ++step) ui.Move(0, SlotCentre(9) + engine::Vector2{28.0f * step, 22.0f * step});
  ScriptEvents::SetSink(previous);
}
