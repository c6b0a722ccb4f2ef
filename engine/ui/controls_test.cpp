// Controls: listener lists, value setters that notify only on change, pointer-driven values.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {
namespace {

using testing::UiHarness;

TEST(UIEventTest, ChangesDuringACallTakeEffectFromTheNextCall) {
  UIEvent<int> event;
  std::vector<std::string> calls;
  // Captured by reference, because the id is only known after the first listener has been added.
  ListenerId second = 0;
  event.AddListener([&](int v) {
    calls.push_back("first " + std::to_string(v));
    event.RemoveListener(second);                                            // still runs this time
    event.AddListener([&](int w) { calls.push_back("added " + std::to_string(w)); });  // not yet
  });
  second = event.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
  calls.clear();
  // The first listener runs again and adds another copy, which would only run in a third call, so
  // a single "added 2" is expected.
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));

  UIEvent<> clearing;
  int ran = 0;
  // Empties the list from inside the call, yet the listeners after it must still run this time.
  clearing.AddListener([&] { ++ran; clearing.RemoveAllListeners(); });
  clearing.AddListener([&] { ++ran; });
  clearing.AddListener(nullptr);
  clearing.AddListener([] { throw std::runtime_error("listener failure"); });
  clearing.AddListener([&] { ++ran; });
  clearing.Invoke();
  // The three counting listeners make 3; the empty and the throwing one add nothing.
  EXPECT_EQ(ran, 3) << "the whole list of this call runs, past an empty and a throwing listener";
  // The list was emptied during the first call, so this one has nothing to run.
  clearing.Invoke();
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(clearing.ListenerCount(), 0);
  EXPECT_FALSE(clearing.RemoveListener(12345));
}

TEST(UIEventTest, RemoveListenersIfTakesEveryMatchFromTheNextCall) {
  // A named functor type, so that the predicate can recognise it with target<Tagged>(); a lambda's
  // type could not be named there.
  struct Tagged {
    int tag;
    std::vector<int>* calls;
    void operator()() const { calls->push_back(tag); }
  };
  UIEvent<> event;
  std::vector<int> calls;
  event.AddListener(Tagged{1, &calls});
  std::vector<int> removed;
  event.AddListener([&] {
    calls.push_back(0);
    // Runs between the two tag 1 listeners, so the removal has to cover one that has already run
    // and one still to come in this call.
    removed.push_back(event.RemoveListenersIf([](const UIEvent<>::Listener& l) {
      const Tagged* tagged = l.target<Tagged>();
      return tagged != nullptr && tagged->tag == 1;
    }));
  });
  event.AddListener(Tagged{1, &calls});
  event.AddListener(Tagged{2, &calls});
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 0, 1, 2}));
  calls.clear();
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{0, 2})) << "both matches went, the others kept their order";
  // The first call removes both matches; the second finds none left and reports 0.
  EXPECT_EQ(removed, (std::vector<int>{2, 0}));
  EXPECT_EQ(event.ListenerCount(), 2);
}

TEST(ControlsTest, ButtonClicksOnlyWhenInteractable) {
  UiHarness ui;
  Button& button = ui.AddButton("Ok", {100, 100, 200, 80});
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  button.interactable = false;
  ui.Tap({150, 130});
  EXPECT_EQ(clicks, 0);
  button.interactable = true;
  // The group sits on the root while the button's own flag is true again, so only the inherited
  // check can block the next tap.
  auto* group = ui.Root().GetSceneObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  ui.Tap({150, 130});
  EXPECT_EQ(clicks, 0) << "a canvas group above forbids it";
  group->interactable = true;
  ui.Tap({150, 130});
  EXPECT_EQ(clicks, 1);
}

TEST(ControlsTest, ToggleNotifiesOnlyOnChange) {
  UiHarness ui;
  Toggle& toggle = ui.Add<Toggle>("Sound", {100, 100, 50, 50});
  ui.AddImage("Hit", {0, 0, 50, 50}, toggle.GetSceneObject()->GetComponent<RectTransform>());
  Image& mark = ui.AddImage("Mark", {10, 10, 30, 30}, toggle.GetSceneObject()->GetComponent<RectTransform>());
  // The mark covers the tap point as well, so it is kept out of raycasts and leaves the hit to the
  // image below.
  mark.raycastTarget = false;
  toggle.graphic = &mark;
  std::vector<bool> seen;
  toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  toggle.SetIsOn(true);
  EXPECT_TRUE(seen.empty()) << "already on";
  // Turns the toggle off silently, so that the tap below is a real change to on and gives exactly
  // one notification.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(mark.Enabled()) << "the check mark follows the value";
  ui.Tap({120, 120});
  EXPECT_EQ(seen, std::vector<bool>{true});
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_TRUE(mark.Enabled());
}

TEST(ControlsTest, SliderClampsNotifiesOnChangeAndMovesItsFill) {
  UiHarness ui;
  Slider& slider = ui.Add<Slider>("Progress", {100, 100, 200, 20});
  RectTransform& fill = ui.AddRect("Fill", {0, 0, 200, 20}, slider.GetSceneObject()->GetComponent<RectTransform>());
  // With no size delta, the width of the fill comes from its anchors alone: 0.25 of the 200 wide
  // slider is 50.
  fill.SetSizeDelta({0, 0});
  fill.SetAnchoredPosition({0, 0});
  slider.fillRect = &fill;
  std::vector<float> seen;
  slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  slider.SetValue(0.25f);
  EXPECT_FLOAT_EQ(ui.CanvasRect(fill).width, 50) << "the fill spans the value";
  slider.SetValue(0.25f);
  // Clamps to 1, which is a change; the 9 after it clamps to the same 1 and is not reported.
  slider.SetValue(7);
  slider.SetValue(9);
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 1})) << "clamped values that do not change stay quiet";
  slider.SetValueWithoutNotify(0.5f);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(ui.CanvasRect(fill).width, 100);
  slider.SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(slider.Value(), 0.5f) << "a non-finite value is refused";

  slider.SetMaxValue(10);
  slider.SetWholeNumbers(true);
  EXPECT_FLOAT_EQ(slider.Value(), 1) << "0.5 rounds to a whole number";
  seen.clear();
  // Gives the slider a graphic that the pointer can hit.
  Image& track = ui.AddImage("Track", {0, 0, 200, 20}, slider.GetSceneObject()->GetComponent<RectTransform>());
  (void)track;
  // The slider starts at x 100, so the press is 50 of 200 along: 0.25 of 10 is 2.5, which rounds
  // to 3.
  ui.Down(0, {150, 110});
  EXPECT_EQ(seen, std::vector<float>{3}) << "a press sets the value at once (50 of 200 px, whole numbers)";
  // A 2 pixel move gives 2.6, still 3. The next one reaches 190 of 200, which is 9.5 and rounds to
  // 10.
  ui.Move(0, {152, 110});
  ui.Move(0, {290, 110});
  ui.Up(0, {290, 110});
  EXPECT_FLOAT_EQ(slider.Value(), 10) << "drags without a threshold";
  EXPECT_FLOAT_EQ(ui.CanvasRect(fill).width, 200);

  // The fill is held by a Ref: once it is gone the slider goes on without it.
  DestroyImmediate(fill.GetSceneObject());
  // Moves the value with no fill left to place, which must neither fail nor block the change.
  slider.SetValue(4);
  EXPECT_EQ(slider.fillRect, nullptr);
  EXPECT_FLOAT_EQ(slider.Value(), 4);
}

}  // namespace
}  // namespace engine::ui
