// Pointer routing through real injected touches and mouse events, one frame per step.

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/testing/pointer_recorder.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/raycaster.h"

namespace engine::ui {
namespace {

using testing::DragRecorder;
using testing::PressRecorder;
using testing::UiHarness;

// Pairs a button with the recorder on the same object, so a test can compare the events the object
// received with what the button made of them.
struct ButtonProbe {
  Button* button;
  PressRecorder* log;
  int clicks = 0;
};

// The recorder sits on the button's own object, so it hears the same deliveries as the button. It
// is added after the button because it needs the finished object.
ButtonProbe AddProbe(UiHarness& ui, const std::string& name, Rect rect, RectTransform* parent = nullptr) {
  ButtonProbe probe{&ui.AddButton(name, rect, parent), nullptr};
  probe.log = probe.button->GetSceneObject()->AddComponent<PressRecorder>();
  return probe;
}

TEST(PointerRoutingTest, TapOnAButtonSendsDownUpAndOneClick) {
  UiHarness ui;
  ButtonProbe ok = AddProbe(ui, "Ok", {100, 100, 200, 80});
  int clicks = 0;
  // Counts the button's own click event, which is separate from the pointer click that the
  // recorder hears.
  ok.button->onClick.AddListener([&] { ++clicks; });

  ui.Down(0, {150, 130});
  EXPECT_EQ(ok.log->Kinds(), "down");
  EXPECT_TRUE(ok.button->IsPressed());
  ui.Up(0, {150, 130});
  EXPECT_EQ(ok.log->Kinds(), "down up click");
  EXPECT_EQ(clicks, 1);
  // Three idle frames leave time for a late duplicate of the same tap; if one arrived, the count
  // would become 2.
  ui.Step(3);
  EXPECT_EQ(clicks, 1) << "no second delivery through the simulated mouse";
  EXPECT_FALSE(ok.button->IsPressed());
}

// Down and up both come from the mouse here, and the recorded pointer id -1 shows that the left
// button made the click.
TEST(PointerRoutingTest, MousePressGoesThroughTheSameRoutingWhenNoTouchExists) {
  UiHarness ui;
  ButtonProbe ok = AddProbe(ui, "Ok", {100, 100, 200, 80});
  ui.MouseDown({120, 120});
  ui.MouseUp({120, 120});
  EXPECT_EQ(ok.log->Kinds(), "down up click");
  EXPECT_EQ(ok.log->Last(PointerEventKind::PointerClick).pointerId, -1);
}

// The press lands on the item but the drag belongs to the scroll rect above it. Crossing the
// threshold must therefore end the item's press with an up and rule out a click, or scrolling a
// list would activate its entries.
TEST(PointerRoutingTest, PressInsideAScrollRectThatMovesElevenPixelsBecomesTheScrollRectsDrag) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {400, 1000});
  auto* drag = scroll.GetSceneObject()->AddComponent<DragRecorder>();
  // The item fills the top 100 units of content 1000 high. The viewport's top edge is at y 400, so
  // a press at y 350 lands on the item while the content is at its start.
  ButtonProbe item = AddProbe(ui, "Item", {0, 900, 400, 100}, scroll.content.Get());
  int clicks = 0;
  item.button->onClick.AddListener([&] { ++clicks; });

  ui.Down(0, {200, 350});
  EXPECT_EQ(item.log->Kinds(), "down");
  EXPECT_EQ(drag->Kinds(), "");
  // Eleven pixels from the press at y 350: the drag begins at 360, and the one pixel left over is
  // the first movement the content sees.
  ui.Move(0, {200, 361});
  EXPECT_EQ(item.log->Kinds(), "down up") << "the press ends when the drag begins elsewhere";
  EXPECT_EQ(drag->Kinds(), "begin-drag drag") << "both in the frame the threshold is crossed";
  EXPECT_FLOAT_EQ(drag->Last(PointerEventKind::BeginDrag).position.y, 360) << "where the 10 px threshold was crossed";
  EXPECT_FLOAT_EQ(drag->Last(PointerEventKind::Drag).position.y, 361);
  EXPECT_FLOAT_EQ(scroll.content->AnchoredPosition().y, 1) << "the content follows the pointer past the threshold";
  ui.Up(0, {200, 361});
  EXPECT_EQ(item.log->Kinds(), "down up") << "no second up and no click";
  EXPECT_EQ(clicks, 0);
  // The release is still over the list, so the list receives the drop as well, and it comes before
  // the end of the drag.
  EXPECT_EQ(drag->Kinds(), "begin-drag drag drop end-drag");
}

TEST(PointerRoutingTest, DragEventsComeOnlyInFramesWithMovement) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {400, 1000});
  auto* drag = scroll.GetSceneObject()->AddComponent<DragRecorder>();
  ui.Down(3, {200, 200});
  // Five pixels from the press stay below the threshold of 10; the next move is 40 pixels from it
  // and starts the drag.
  ui.Move(3, {200, 205});
  EXPECT_EQ(drag->Kinds(), "") << "under the threshold";
  ui.Move(3, {200, 240});
  // The same position again, then two idle frames: a held finger that does not move must add no
  // further drag events.
  ui.Move(3, {200, 240});
  ui.Step(2);
  EXPECT_EQ(drag->Kinds(), "begin-drag drag");
  ui.Move(3, {200, 250});
  EXPECT_EQ(drag->Kinds(), "begin-drag drag drag");
  // The delta counts from the previous position, 250 - 240 = 10, and not from the press, which
  // would give 50.
  EXPECT_FLOAT_EQ(drag->Last(PointerEventKind::Drag).delta.y, 10);
  ui.Up(3, {200, 250});
  EXPECT_EQ(drag->Kinds(), "begin-drag drag drag drop end-drag") << "a drop on the drag target under the pointer";
  // A normal release keeps its raycast at the end of the drag; the cancelled drag below has none,
  // which lets a handler tell the two apart.
  EXPECT_TRUE(drag->Last(PointerEventKind::EndDrag).hasRaycast);
}

// Both fingers go down and up together, so their press state has to be kept per finger. The ids 4
// and 7 do not start at 0 or follow each other, and each must arrive unchanged at its own button.
TEST(PointerRoutingTest, TwoFingersOnTwoButtonsEachGetTheirOwnEvents) {
  UiHarness ui;
  ButtonProbe left = AddProbe(ui, "Left", {100, 100, 200, 80});
  ButtonProbe right = AddProbe(ui, "Right", {600, 100, 200, 80});
  int leftClicks = 0, rightClicks = 0;
  left.button->onClick.AddListener([&] { ++leftClicks; });
  right.button->onClick.AddListener([&] { ++rightClicks; });

  ui.TwoFingerDown({150, 140}, {650, 140}, 4, 7);
  EXPECT_EQ(left.log->Kinds(), "down");
  EXPECT_EQ(right.log->Kinds(), "down");
  EXPECT_EQ(left.log->Last(PointerEventKind::PointerDown).pointerId, 4);
  EXPECT_EQ(right.log->Last(PointerEventKind::PointerDown).pointerId, 7);
  ui.TwoFingerUp({150, 140}, {650, 140}, 4, 7);
  ui.Step(2);
  EXPECT_EQ(left.log->Kinds(), "down up click");
  EXPECT_EQ(right.log->Kinds(), "down up click");
  EXPECT_EQ(leftClicks, 1);
  EXPECT_EQ(rightClicks, 1);
}

// A cancelled drag must still be closed with an end-drag, or the scroll rect would go on believing
// it is dragged. No drop is sent, since the finger was not released over anything.
TEST(PointerRoutingTest, CancelledDragEndsWithoutRaycastAndWithoutClick) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {400, 1000});
  auto* drag = scroll.GetSceneObject()->AddComponent<DragRecorder>();
  ButtonProbe item = AddProbe(ui, "Item", {0, 900, 400, 100}, scroll.content.Get());
  ui.Down(0, {200, 350});
  ui.Move(0, {200, 300});
  // The rest of the test means nothing unless a drag is running, so a failure here stops it.
  ASSERT_EQ(drag->Kinds(), "begin-drag drag");
  ui.Cancel(0);
  EXPECT_EQ(drag->Kinds(), "begin-drag drag end-drag");
  EXPECT_FALSE(drag->Last(PointerEventKind::EndDrag).hasRaycast);
  EXPECT_FALSE(scroll.IsDragging());
  EXPECT_EQ(item.log->Count(PointerEventKind::PointerClick), 0);
  // The item's single up was sent when the drag took over the press; the cancel must not send
  // another.
  EXPECT_EQ(item.log->Count(PointerEventKind::PointerUp), 1);
  EXPECT_FALSE(ui.Events().AnyPointerDown());
}

// With no drag begun, the press is still the button's when the cancel comes. The up lets it leave
// its pressed state, and the missing click keeps its action from running.
TEST(PointerRoutingTest, CancelledPressSendsUpButNoClick) {
  UiHarness ui;
  ButtonProbe ok = AddProbe(ui, "Ok", {100, 100, 200, 80});
  ui.Down(0, {150, 130});
  ui.Cancel(0);
  EXPECT_EQ(ok.log->Kinds(), "down up");
}

// The object that got the down also gets the up, wherever the finger is by then. A click needs
// more: the release must be over the object that was pressed.
TEST(PointerRoutingTest, UpGoesToThePressTargetWhereverTheReleaseIs) {
  UiHarness ui;
  ButtonProbe ok = AddProbe(ui, "Ok", {100, 100, 200, 80});
  ButtonProbe other = AddProbe(ui, "Other", {600, 100, 200, 80});
  ui.Down(0, {150, 130});
  ui.Move(0, {650, 130});
  ui.Up(0, {650, 130});
  EXPECT_EQ(ok.log->Kinds(), "down up") << "released over another button: no click for either";
  EXPECT_EQ(other.log->Kinds(), "");

  // Empties the record so that the second gesture is compared on its own.
  ok.log->Clear();
  ui.Down(0, {150, 130});
  // Far beyond the drag threshold, but nothing here handles drags, so no drag takes the press away
  // and returning to the button still clicks.
  ui.Move(0, {700, 500});
  ui.Move(0, {160, 120});
  ui.Up(0, {160, 120});
  EXPECT_EQ(ok.log->Kinds(), "down up click") << "back over the button without any drag handler";
}

// Finger 0 holds a running drag and finger 1 a plain press, so one disable has to close both kinds
// of state.
TEST(PointerRoutingTest, DisablingTheEventSystemCancelsHeldPointersAndIgnoresThemUntilTheyLift) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {400, 1000});
  auto* drag = scroll.GetSceneObject()->AddComponent<DragRecorder>();
  ButtonProbe item = AddProbe(ui, "Item", {0, 900, 400, 100}, scroll.content.Get());
  ButtonProbe ok = AddProbe(ui, "Ok", {600, 100, 200, 80});
  ui.TwoFingerDown({200, 350}, {650, 130}, 0, 1);
  ui.Move(0, {200, 320});
  // The checks follow with no frame in between, so the cancelling has to happen inside this call.
  ui.Events().SetEnabled(false);
  EXPECT_EQ(drag->Kinds(), "begin-drag drag end-drag");
  EXPECT_FALSE(drag->Last(PointerEventKind::EndDrag).hasRaycast);
  EXPECT_EQ(ok.log->Kinds(), "down up");
  EXPECT_EQ(EventSystem::current(), nullptr);

  ui.Events().SetEnabled(true);
  // Both fingers have been down since before the disable. This move of 70 pixels would start a
  // drag if the old press were picked up again.
  ui.Move(0, {200, 250});
  ui.Up(0, {200, 250});
  ui.Up(1, {650, 130});
  EXPECT_EQ(drag->Kinds(), "begin-drag drag end-drag") << "the held finger is ignored after re-enabling";
  EXPECT_EQ(ok.log->Kinds(), "down up");
  EXPECT_EQ(item.log->Count(PointerEventKind::PointerClick), 0);
  // Finger 1 has lifted since, so its id is free for a new press and adds a full down, up and
  // click.
  ui.Tap({650, 130}, 1);
  EXPECT_EQ(ok.log->Kinds(), "down up down up click") << "a new press of that finger counts again";
}

// The cover is added after the button and painted over it, so each setting decides whether a tap
// stops at the cover or falls through to the button.
TEST(PointerRoutingTest, RaycastsPassBlockingRulesAndFilters) {
  UiHarness ui;
  ButtonProbe back = AddProbe(ui, "Back", {100, 100, 400, 400});
  Image& cover = ui.AddImage("Cover", {100, 100, 400, 400});
  EXPECT_EQ(ui.WhatTapReaches({200, 200}), "") << "an image without handlers catches the tap";
  auto* group = cover.GetSceneObject()->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(ui.WhatTapReaches({200, 200}), "Canvas/Back") << "a non-blocking group lets it through";
  // Blocking is put back first, so that only the raycast target flag can explain the next result.
  group->blocksRaycasts = true;
  cover.raycastTarget = false;
  EXPECT_EQ(ui.WhatTapReaches({200, 200}), "Canvas/Back");
  ui.Tap({200, 200});
  EXPECT_EQ(back.log->Kinds(), "down up click");
  EXPECT_EQ(ui.WhatTapReaches({50, 50}), "");

  std::vector<RaycastResult> hits;
  PointerEventData probe;
  probe.position = {200, 200};
  cover.raycastTarget = true;
  // A stale entry: if the list were appended to, it would hold three results instead of two.
  hits.push_back({});
  ui.Events().RaycastAll(probe, hits);
  // The full raycast also lists what lies under the front hit, and the index gives the place in
  // that whole list, 0 for the cover and 1 for the button.
  ASSERT_EQ(hits.size(), 2u) << "the caller's list is cleared first";
  EXPECT_EQ(hits[0].sceneObject->Name(), "Cover");
  EXPECT_EQ(hits[1].sceneObject->Name(), "Back");
  EXPECT_EQ(hits[1].index, 1);
}

// Fails on the down only, so one tap produces exactly one exception.
struct Thrower : Behaviour, IPointerDownHandler {
  void OnPointerDown(PointerEventData&) override { throw std::runtime_error("handler failure"); }
};

TEST(PointerRoutingTest, AThrowingHandlerIsLoggedAndDeliveryGoesOn) {
  UiHarness ui;
  ButtonProbe ok = AddProbe(ui, "Ok", {100, 100, 200, 80});
  ok.button->GetSceneObject()->AddComponent<Thrower>();
  std::vector<std::string> exceptions;
  const auto id = Log::SubscribeMainThread([&](const std::string& text, const std::string& context, LogType type) {
    // Text and context are joined so that one string can be searched for both the message and the
    // path of the object.
    if (type == LogType::Exception) exceptions.push_back(text + " @ " + context);
  });
  ui.Tap({150, 130});
  // Unsubscribed before the checks because the callback refers to a local list, and a failed
  // ASSERT leaves the test at once.
  Log::Unsubscribe(id);
  EXPECT_EQ(ok.log->Kinds(), "down up click") << "the other handlers on the object still hear everything";
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find("handler failure"), std::string::npos) << exceptions[0];
  EXPECT_NE(exceptions[0].find("Canvas/Ok"), std::string::npos) << exceptions[0];
}

// The mask covers the target, so a tap reaches the target only if the mask's click handler passes
// it on. The target therefore records a click without any down or up.
TEST(PointerRoutingTest, EventsCanBeExecutedOnAGivenObjectFromAFullRaycast) {
  UiHarness ui;
  ButtonProbe target = AddProbe(ui, "Target", {100, 100, 200, 200});
  Image& mask = ui.AddImage("Mask", {0, 0, 1280, 720}, nullptr, Color{0, 0, 0, 0.5f});
  // A pass-through that forwards clicks to the target under the pointer, as guide masks do.
  struct Forwarder : Behaviour, IPointerClickHandler {
    Ref<SceneObject> target;
    void OnPointerClick(PointerEventData& data) override {
      std::vector<RaycastResult> hits;
      EventSystem::current()->RaycastAll(data, hits);
      // The mask is in this list too; passing the click to the target alone keeps the handler from
      // calling itself without end.
      for (const RaycastResult& hit : hits)
        if (hit.sceneObject == target) ExecuteEvents::Execute(target.Get(), data, PointerEventKind::PointerClick);
    }
  };
  auto* forwarder = mask.GetSceneObject()->AddComponent<Forwarder>();
  forwarder->target = target.button->GetSceneObject();
  int clicks = 0;
  target.button->onClick.AddListener([&] { ++clicks; });
  ui.Tap({150, 150});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(target.log->Kinds(), "click") << "only the forwarded kind";
  // The target spans 100 to 300 on both axes, so this point hits the mask alone.
  ui.Tap({600, 600});
  EXPECT_EQ(clicks, 1) << "nothing forwarded when the target is not under the pointer";
  // Without an object to run on, the call reports that nothing handled the event.
  EXPECT_FALSE(ExecuteEvents::Execute(nullptr, *std::make_unique<PointerEventData>(), PointerEventKind::PointerClick));
}

// Both images cover x 100 to 300. The tap at x 150 is a quarter of the way across, in the opaque
// columns 0 and 1; x 250 is three quarters across, in the clear ones.
TEST(PointerRoutingTest, AlphaHitTestLetsTapsThroughTransparentPixels) {
  UiHarness ui;
  ButtonProbe back = AddProbe(ui, "Back", {100, 100, 200, 200});
  // Left half opaque, right half clear.
  auto texture = std::make_shared<Texture2D>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, Color::White());
  Image& front = ui.AddImage("Front", {100, 100, 200, 200});
  front.sprite = Sprite::FromTexture(texture);
  // Gives the front image a press handler, since an image without one is reported as an empty
  // path.
  front.GetSceneObject()->AddComponent<testing::PressRecorder>();
  EXPECT_EQ(ui.WhatTapReaches({250, 200}), "Canvas/Front") << "without a threshold every point of the rect is a hit";
  front.alphaHitTestMinimumThreshold = 0.5f;
  EXPECT_EQ(ui.WhatTapReaches({150, 200}), "Canvas/Front");
  EXPECT_EQ(ui.WhatTapReaches({250, 200}), "Canvas/Back") << "clear pixels let the tap through";
  // An invisible catcher: no sprite, clear colour, every point a hit.
  Image& catcher = ui.AddImage("Catcher", {100, 100, 200, 200}, nullptr, Color::Clear());
  catcher.alphaHitTestMinimumThreshold = -1;
  ui.Tap({250, 200});
  EXPECT_EQ(back.log->Kinds(), "");
}

// Two canvases overlap at the same spot. The popup is created last, so its losing at order -5
// shows that the sorting order decides and not the order of creation.
TEST(PointerRoutingTest, HigherSortOrderCanvasesAreHitFirst) {
  UiHarness ui;
  ButtonProbe low = AddProbe(ui, "Low", {100, 100, 200, 200});
  SceneObject* popupObject = SceneObject::Create("Popup");
  popupObject->AddComponent<RectTransform>();
  auto* popup = popupObject->AddComponent<Canvas>();
  popupObject->AddComponent<GraphicRaycaster>();
  ButtonProbe high = AddProbe(ui, "High", {100, 100, 200, 200}, popup->GetRectTransform());
  popup->sortingOrder = 5;
  ui.Step();
  EXPECT_EQ(ui.WhatTapReaches({150, 150}), "Popup/High");
  popup->sortingOrder = -5;
  ui.GetCanvas().sortingOrder = 0;
  EXPECT_EQ(ui.WhatTapReaches({150, 150}), "Canvas/Low");
  (void)low;
  (void)high;
}

}  // namespace
}  // namespace engine::ui
