/*
 * Injects events, runs BeginFrame and checks what the queries report, frame by frame. Most tests
 * use an InputSystem of their own, and the last one uses the shared default instance. Together
 * they cover touch phases, presses and releases that fall into one frame, the choice of primary
 * finger, both simulation directions, bad arguments, and injection from a second thread.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/input/screen.h"

namespace engine {
namespace {

// The order is that of the touch list, which is the order in which the fingers went down.
std::vector<TouchPhase> Phases(const InputSystem& in) {
  std::vector<TouchPhase> out;
  for (const Touch& t : in.Touches()) out.push_back(t.phase);
  return out;
}

using P = TouchPhase;

TEST(InputTest, FourFingerTouchPressesOnlyOnItsFirstFrameAndPhasesAdvance) {
  InputSystem in;
  for (int f = 0; f < 4; ++f) in.InjectTouchBegan(f, {100.0f + 10 * f, 200});

  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 4);
  EXPECT_EQ(Phases(in), (std::vector{P::Began, P::Began, P::Began, P::Began}));
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));
  // Finger 0 is first in the list among those that began, so it becomes the primary and gives the
  // position.
  EXPECT_EQ(in.MousePosition(), (Vector2{100, 200}));

  in.InjectTouchMoved(2, {130, 230});
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 4);
  EXPECT_EQ(Phases(in), (std::vector{P::Stationary, P::Stationary, P::Moved, P::Stationary}));
  // Finger 2 began at (120, 200), so moving to (130, 230) gives (10, 30).
  EXPECT_EQ(in.GetTouch(2).deltaPosition, (Vector2{10, 30}));
  EXPECT_EQ(in.GetTouch(2).position, (Vector2{130, 230}));
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));

  in.BeginFrame();
  // A frame without events turns Moved back into Stationary and clears the delta.
  EXPECT_EQ(Phases(in), (std::vector{P::Stationary, P::Stationary, P::Stationary, P::Stationary}));
  EXPECT_EQ(in.GetTouch(2).deltaPosition, (Vector2{0, 0}));

  for (int f = 0; f < 3; ++f) in.InjectTouchEnded(f, {0, 0});
  in.InjectTouchCanceled(3);
  in.BeginFrame();
  EXPECT_EQ(Phases(in), (std::vector{P::Ended, P::Ended, P::Ended, P::Canceled}));
  // The release shows in the same frame as the Ended phase, while the touch is still listed.
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_FALSE(in.GetMouseButton(0));

  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
  EXPECT_FALSE(in.GetMouseButtonUp(0));
}

TEST(InputTest, TapWithinOneFrameIsStillSeenGoingDownThenUp) {
  InputSystem in;
  in.InjectTouchBegan(7, {5, 5});
  in.InjectTouchMoved(7, {6, 5});
  in.InjectTouchEnded(7, {8, 5});
  in.InjectTouchBegan(7, {50, 50});  // the same finger again, still in that frame

  // The first frame takes the press and the move. The lift is deferred because the touch has just
  // begun, and the second press waits behind it under the same finger id.
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, P::Began);
  EXPECT_EQ(in.GetTouch(0).position, (Vector2{6, 5}));
  EXPECT_TRUE(in.GetMouseButtonDown(0));

  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, P::Ended);
  // The delta runs from 6, the last position shown, to 8, and not from the original 5.
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{2, 0}));
  EXPECT_TRUE(in.GetMouseButtonUp(0));

  in.BeginFrame();  // the ended touch leaves before the finger's next touch comes in
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, P::Began);
  EXPECT_EQ(in.GetTouch(0).position, (Vector2{50, 50}));
  // The button was up in the previous frame, so this counts as a new press.
  EXPECT_TRUE(in.GetMouseButtonDown(0));
}

TEST(InputTest, StrayEventsForUnknownFingersAreDropped) {
  InputSystem in;
  in.InjectTouchMoved(3, {1, 1});
  in.InjectTouchEnded(4, {1, 1});
  in.InjectTouchCanceled(5);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);

  in.InjectTouchBegan(1, {0, 0});
  in.BeginFrame();
  in.InjectTouchBegan(1, {9, 0});  // lost "up": the finger stays one touch
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  // The second press is applied as a move: the touch was already Stationary, so it becomes Moved
  // with delta 9 - 0.
  EXPECT_EQ(in.GetTouch(0).phase, P::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{9, 0}));
}

TEST(InputTest, OnlyAFingerGoingDownTakesThePointer) {
  InputSystem in;
  in.InjectTouchBegan(0, {10, 10});
  in.BeginFrame();
  in.InjectTouchBegan(1, {90, 90});
  in.BeginFrame();
  EXPECT_EQ(in.MousePosition(), (Vector2{10, 10}));  // still the first finger
  EXPECT_FALSE(in.GetMouseButtonDown(0));

  in.InjectTouchEnded(0, {12, 10});
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  // The pointer stays with the lifted finger for its last frame and does not jump to finger 1 at
  // (90, 90).
  EXPECT_EQ(in.MousePosition(), (Vector2{12, 10}));

  in.BeginFrame();  // finger 1 is still down but was pressed earlier: no second press
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_FALSE(in.GetMouseButtonDown(0));

  in.InjectTouchBegan(2, {40, 40});
  in.BeginFrame();
  // Finger 1 is still down and earlier in the list, but only finger 2 is in its Began phase.
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_EQ(in.MousePosition(), (Vector2{40, 40}));
}

TEST(InputTest, MouseButtonsWheelAndQuickClicks) {
  InputSystem in;
  in.InjectMouseMove({300, 400});
  in.InjectMouseButton(1, true);
  in.InjectMouseButton(1, false);
  in.InjectMouseMove({310, 400});  // after the deferred release: waits with it
  in.InjectMouseWheel({0, 1});
  in.InjectMouseWheel({0, 2});

  // The release waits because button 1 has already changed in this frame. All mouse events share
  // one deferral key, so the later move and both wheel steps wait too.
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_EQ(in.MousePosition(), (Vector2{300, 400}));
  EXPECT_EQ(in.MouseScrollDelta(), (Vector2{0, 0}));

  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonUp(1));
  EXPECT_EQ(in.MousePosition(), (Vector2{310, 400}));
  // Wheel steps within one frame add up: 1 + 2 = 3.
  EXPECT_EQ(in.MouseScrollDelta(), (Vector2{0, 3}));

  in.BeginFrame();
  EXPECT_EQ(in.MouseScrollDelta(), (Vector2{0, 0}));
  EXPECT_FALSE(in.GetMouseButtonUp(1));
  EXPECT_EQ(in.TouchCount(), 0);  // the mouse makes no touches by default
}

TEST(InputTest, MouseCanSimulateATouch) {
  InputSystem in;
  in.SetSimulateTouchWithMouse(true);
  // The move has to come before the press, since the simulated touch begins at the last mouse
  // position.
  in.InjectMouseMove({20, 30});
  in.InjectMouseButton(0, true);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, InputSystem::MOUSE_TOUCH_ID);
  EXPECT_EQ(in.GetTouch(0).phase, P::Began);
  // This comes from the real mouse button; the simulated touch is not allowed to become the
  // primary finger.
  EXPECT_TRUE(in.GetMouseButtonDown(0));

  in.InjectMouseMove({25, 30});
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, P::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{5, 0}));

  in.InjectMouseButton(0, false);
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, P::Ended);
  EXPECT_TRUE(in.GetMouseButtonUp(0));
}

TEST(InputTest, TouchesNeedNotDriveTheMouse) {
  InputSystem in;
  in.SetSimulateMouseWithTouches(false);
  in.InjectMouseMove({1, 2});
  in.InjectTouchBegan(0, {50, 50});
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 1);
  EXPECT_FALSE(in.GetMouseButton(0));
  // With the setting off, the finger at (50, 50) is listed as a touch but leaves the pointer where
  // the mouse put it.
  EXPECT_EQ(in.MousePosition(), (Vector2{1, 2}));
}

TEST(InputTest, BadIndicesAndButtonsThrow) {
  InputSystem in;
  // No frame has run and the touch list is empty, so even index 0 is out of range.
  EXPECT_THROW(in.GetTouch(0), std::out_of_range);
  EXPECT_THROW(in.GetMouseButton(3), std::out_of_range);
  EXPECT_THROW(in.InjectMouseButton(-1, true), std::out_of_range);
  EXPECT_THROW(Screen::SetResolution(0, 720), std::invalid_argument);
  // SetResolution throws before it stores anything. The size is process-wide, so this holds only
  // while nothing has set another one earlier.
  EXPECT_EQ(Screen::Width(), Screen::DEFAULT_WIDTH);
  EXPECT_EQ(Screen::Height(), Screen::DEFAULT_HEIGHT);
}

TEST(InputTest, InjectionFromAnotherThreadWhileFramesRun) {
  InputSystem in;
  in.InjectTouchBegan(0, {0, 0});
  in.BeginFrame();
  std::thread producer([&] {
    for (int i = 1; i <= 2000; ++i) in.InjectTouchMoved(0, {static_cast<float>(i), 0});
  });
  // How many moves each frame picks up depends on thread timing, so nothing is checked inside the
  // loop.
  for (int frame = 0; frame < 200; ++frame) in.BeginFrame();
  producer.join();
  // After the join every move is queued, so one more frame takes the rest. Moves of a live touch
  // are not deferred, so the last one, at 2000, decides the position.
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).position, (Vector2{2000, 0}));
}

TEST(InputTest, DefaultInstanceResets) {
  Input::Default().InjectTouchBegan(0, {1, 1});
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 1);
  // The default instance is shared by the whole process, so state left here would reach other code
  // that uses it.
  Input::Default().Reset();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
}  // namespace engine
