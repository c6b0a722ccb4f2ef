// Drag and drop in a small inventory: four slots, a sword in the first with an icon child that
// still catches rays, and a top layer to lift into. Real touches, fixed-dt frames; the
// script is a recorder.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/testing/ui_harness.h"
#include "framework/core/script_events_test_util.h"
#include "framework/resources/resources_test_util.h"
#include "framework/ui/widgets/drag.h"

namespace {

using engine::testing::UiHarness;
using engine::ui::Rect;
using engine::ui::RectTransform;

// Builds the scene the tests share: slots 120 px square and 150 px apart, with the sword between a
// gem and a shield in Slot0. That gives the sword sibling index 1, so a return to the front or the
// back of the slot would show up.
struct Inventory {
  std::vector<RectTransform*> slots;
  RectTransform* top;
  RectTransform* sword;
  RectTransform* icon;
  Drag* drag;

  explicit Inventory(UiHarness& ui) {
    for (int i = 0; i < 4; ++i)
      slots.push_back(ui.AddImage("Slot" + std::to_string(i), {100.0f + 150 * i, 300, 120, 120}).GetRectTransform());
    ui.AddImage("Gem", {0, 0, 50, 50}, slots[0]);
    sword = ui.AddImage("Sword", {10, 10, 100, 100}, slots[0]).GetRectTransform();
    ui.AddImage("Shield", {0, 0, 50, 50}, slots[0]);
    // The icon hangs over the sword's pivot, so while dragged it lies under the finger.
    icon = ui.AddImage("Icon", {-30, -30, 60, 60}, sword).GetRectTransform();
    top = &ui.AddRect("Top", {0, 0, 1280, 720});
    drag = sword->GetSceneObject()->AddComponent<Drag>();
    drag->OnInit(top);
  }
  // Slots start at x = 100 and y = 300, and half their size is 60, so slot 0 is centred at (160,
  // 360) and slot 2 at (460, 360).
  engine::Vector2 Centre(int slot) const { return {160.0f + 150 * slot, 360}; }
};

std::string ParentOf(const RectTransform* rect) { return rect->Parent()->GetSceneObject()->Name(); }

// Drops the sword on a slot's centre, just inside a slot's corner and on empty space. Slot 3
// covers x 550 to 670 and y 300 to 420, so (555, 305) lies 5 px inside it, while (700, 600) is
// outside every slot. After a reported drop the parent is still Top, because the recorder does not
// move the element as a real script would.
TEST(DragTest, DropsReachTheScriptOnlyOverAForeignTarget) {
  struct Row {
    const char* what;
    engine::Vector2 to;
    std::vector<std::string> calls;
    const char* parentAfter;
  };
  const Row rows[] = {
      {"on a slot, under its own icon", {460, 360}, {"OnEndDrag(Sword, Slot2, Slot0)"}, "Top"},
      {"on the last slot's corner", {555, 305}, {"OnEndDrag(Sword, Slot3, Slot0)"}, "Top"},
      {"on nothing but its own icon", {700, 600}, {}, "Slot0"},
  };
  for (const Row& row : rows) {
    UiHarness ui;
    Inventory bag(ui);
    ScriptEventRecorder script;
    restest::LogCapture log;
    ui.Drag(bag.Centre(0), row.to, 6);
    EXPECT_EQ(script.Texts(), row.calls) << row.what;
    EXPECT_EQ(ParentOf(bag.sword), row.parentAfter) << row.what;
    EXPECT_EQ(log.Count("OnBeginDrag originalParent:Slot0"), 1) << row.what;
    // This line is logged only when a target was found, so it appears as often as the script is
    // called: once or not at all.
    EXPECT_EQ(log.Count("OnEndDrag originalParent:Slot0"), static_cast<int>(row.calls.size())) << row.what;
    EXPECT_TRUE(bag.drag->m_Image->raycastTarget) << row.what;
    EXPECT_FALSE(bag.drag->IsDragging()) << row.what;
  }
}

TEST(DragTest, AReturnedElementSitsAtItsParentsPositionAndItsOldSiblingIndex) {
  UiHarness ui;
  Inventory bag(ui);
  ScriptEventRecorder script;
  ui.Down(0, bag.Centre(0));
  ui.Move(0, {400, 500});
  EXPECT_EQ(ParentOf(bag.sword), "Top");
  EXPECT_FALSE(bag.drag->m_Image->raycastTarget) << "the lifted element lets rays through";
  EXPECT_FLOAT_EQ(bag.sword->Position().x, ui.ToScreen({400, 500}).x) << "it follows the finger";
  // (700, 600) is over no slot, so the release finds no target and takes the way home.
  ui.Move(0, {700, 600});
  ui.Up(0, {700, 600});
  EXPECT_EQ(ParentOf(bag.sword), "Slot0");
  EXPECT_EQ(bag.sword->GetSiblingIndex(), 1);
  EXPECT_EQ(bag.sword->Position(), bag.slots[0]->Position()) << "the parent's position, not its own earlier one";
  EXPECT_TRUE(script.calls.empty());
}

TEST(DragTest, OnlyTheFingerThatBeganTheDragMovesAndDropsIt) {
  UiHarness ui;
  Inventory bag(ui);
  ScriptEventRecorder script;
  ui.Down(0, bag.Centre(0));
  ui.Move(0, {300, 500});
  // The second finger presses where the sword now is, so its events reach the same component and
  // have to be turned away there.
  ui.Down(1, {300, 500});
  ui.Move(1, {900, 200});
  EXPECT_FLOAT_EQ(bag.sword->Position().x, ui.ToScreen({300, 500}).x) << "the second finger does not move it";
  ui.Up(1, {900, 200});
  EXPECT_TRUE(bag.drag->IsDragging()) << "the second finger's release does not end it";
  EXPECT_TRUE(script.calls.empty());
  ui.Move(0, bag.Centre(1));
  ui.Up(0, bag.Centre(1));
  EXPECT_EQ(script.Texts(), (std::vector<std::string>{"OnEndDrag(Sword, Slot1, Slot0)"}));
}

TEST(DragTest, CancelDisableAndAMissingHandlerSendTheElementBack) {
  struct Row {
    const char* what;
    void (*interrupt)(UiHarness&, Inventory&, ScriptEventRecorder&);
    std::vector<std::string> errors;
  };
  // Each interruption happens over slot 2, a valid target, so the return home comes from the
  // interruption and not from a missed drop.
  const Row rows[] = {
      {"cancelled touch", [](UiHarness& ui, Inventory&, ScriptEventRecorder&) { ui.Cancel(0); }, {}},
      {"disabled mid-drag",
       [](UiHarness& ui, Inventory& bag, ScriptEventRecorder&) {
         // The release after the disable must not reach the script either, though it lands on a
         // slot.
         bag.drag->SetEnabled(false);
         ui.Up(0, {460, 360});
       },
       {}},
      {"script without OnEndDrag",
       [](UiHarness& ui, Inventory&, ScriptEventRecorder& script) {
         // The key is the event's name and argument count, matching HasEvent("OnEndDrag", 3) in
         // Drag::OnEndDrag.
         script.missing.insert("OnEndDrag/3");
         ui.Up(0, {460, 360});
       },
       {"Drag: the script has no OnEndDrag handler; Sword goes back"}},
  };
  for (const Row& row : rows) {
    UiHarness ui;
    Inventory bag(ui);
    ScriptEventRecorder script;
    restest::LogCapture log;
    ui.Down(0, bag.Centre(0));
    ui.Move(0, {400, 360});
    ui.Move(0, {460, 360});
    ASSERT_EQ(ParentOf(bag.sword), "Top") << row.what;
    row.interrupt(ui, bag, script);
    EXPECT_EQ(ParentOf(bag.sword), "Slot0") << row.what;
    EXPECT_EQ(bag.sword->GetSiblingIndex(), 1) << row.what;
    EXPECT_TRUE(bag.drag->m_Image->raycastTarget) << row.what;
    EXPECT_TRUE(script.calls.empty()) << row.what;
    EXPECT_EQ(log.Errors(), row.errors) << row.what;
  }
}

TEST(DragTest, TheScriptMayDestroyTheElementOrItsParentInsideTheDrop) {
  UiHarness ui;
  Inventory bag(ui);
  ScriptEventRecorder script;
  // Destroys the element and then its original parent while Drag is still inside CallEvent.
  script.onCall = [&](const ScriptEventRecorder::Call& call) {
    engine::DestroyImmediate(std::get<engine::Ref<engine::SceneObject>>(call.args[0]).Get());
    engine::DestroyImmediate(std::get<engine::Ref<engine::SceneObject>>(call.args[2]).Get());
  };
  ui.Drag(bag.Centre(0), bag.Centre(3), 5);
  ui.Step(2);
  // The recorded arguments are Refs and are turned into text only now, so both destroyed objects
  // read null.
  EXPECT_EQ(script.Texts(), (std::vector<std::string>{"OnEndDrag(null, Slot3, null)"}));
  EXPECT_EQ(engine::SceneObject::Find("Canvas/Slot0"), nullptr);
  EXPECT_EQ(engine::SceneObject::Find("Canvas/Top/Sword"), nullptr);

  UiHarness again;
  Inventory other(again);
  again.Down(0, other.Centre(0));
  again.Move(0, {400, 500});
  // The sword is under Top at this point, so destroying Slot0 leaves it alive but without a home.
  // ReturnHome then only turns the image's raycast back on.
  engine::DestroyImmediate(other.slots[0]->GetSceneObject());
  again.Up(0, {700, 600});
  EXPECT_EQ(ParentOf(other.sword), "Top") << "with its parent gone the element stays where it is";
  EXPECT_TRUE(other.drag->m_Image->raycastTarget);
}

}  // namespace
