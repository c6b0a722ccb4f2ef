// UIEventListener under real pointer routing: what it forwards, and what it takes from the
// objects behind it even with no callbacks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/testing/ui_harness.h"
#include "framework/ui/binding/ui_event_listener.h"

namespace {

using engine::testing::UiHarness;
using engine::ui::PointerEventData;

// Writes down events in the order they arrive. The callbacks keep a pointer to this object, so it
// must stay in place for as long as the listener can call them.
struct Heard {
  std::vector<std::string> events;
  void Listen(UIEventListener& listener) {
    // Builds one recorder per event kind; a press by pointer 3 is stored as "down 3".
    auto note = [this](const char* kind) {
      return [this, kind](PointerEventData& e) { events.push_back(std::string(kind) + " " + std::to_string(e.pointerId)); };
    };
    listener.EBeginDrag = note("begin");
    listener.EOnDrag = note("drag");
    listener.EOnEndDrag = note("end");
    listener.EOnPointerClick = note("click");
    listener.EOnPointerDown = note("down");
    listener.EOnPointerUp = note("up");
  }
};

TEST(UIEventListenerTest, ForwardsTheSixEventsOfTapsAndDrags) {
  UiHarness ui;
  engine::SceneObject* card = ui.AddImage("Card", {100, 100, 200, 200}).GetSceneObject();
  UIEventListener* listener = UIEventListener::Get(*card);
  EXPECT_EQ(UIEventListener::Get(*card), listener) << "one listener per object";
  Heard heard;
  heard.Listen(*listener);

  ui.Tap({150, 150}, 3);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"down 3", "up 3", "click 3"}));
  heard.events.clear();
  // Two steps with pointer 4 give two "drag" entries. The release comes before the end of the
  // drag, and no click follows a drag.
  ui.Drag({150, 150}, {250, 150}, 2, 4);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"down 4", "begin 4", "drag 4", "drag 4", "up 4", "end 4"}));
}

TEST(UIEventListenerTest, WithNoCallbacksItStillTakesTheDragFromTheScrollViewBehind) {
  UiHarness ui;
  // The content is 1200 high in a view of 400, so there is room to scroll if a drag gets through.
  engine::ui::ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 400}, {400, 1200});
  ui.AddImage("Row", {0, 0, 400, 100}, scroll.content.Get());
  engine::SceneObject* blocker = ui.AddImage("Blocker", {100, 100, 400, 200}).GetSceneObject();
  blocker->AddComponent<UIEventListener>();

  // Starts at y 150 inside the blocker (y 100 to 300) and ends above it, so the drag belongs to
  // the object it began on. The second drag starts at 400, clear of the blocker.
  ui.Drag({300, 150}, {300, 350}, 4);
  ui.Step(10);
  EXPECT_FLOAT_EQ(scroll.content->AnchoredPosition().y, 0) << "the listener took the drag";
  ui.Drag({300, 400}, {300, 480}, 4);
  EXPECT_GT(scroll.content->AnchoredPosition().y, 0) << "outside it the scroll view drags";
}

TEST(UIEventListenerTest, ACallbackMayDestroyItsObjectOrReplaceItself) {
  UiHarness ui;
  engine::SceneObject* card = ui.AddImage("Card", {100, 100, 200, 200}).GetSceneObject();
  UIEventListener* listener = UIEventListener::Get(*card);
  std::vector<std::string> heard;
  listener->EOnPointerDown = [&](PointerEventData&) {
    heard.push_back("first down");
    // Assigns over the very function that is running, which works because the listener calls a
    // local copy.
    listener->EOnPointerDown = [&](PointerEventData&) { heard.push_back("second down"); };
  };
  ui.Tap({150, 150});
  ui.Tap({150, 150});
  EXPECT_EQ(heard, (std::vector<std::string>{"first down", "second down"}));

  // Silences the press, so the drag below can add to the list only through EOnDrag, and a size
  // still at 2 shows that no drag event followed the destruction.
  listener->EOnPointerDown = nullptr;
  listener->EBeginDrag = [&](PointerEventData&) { engine::DestroyImmediate(card); };
  listener->EOnDrag = [&](PointerEventData&) { heard.push_back("drag after destroy"); };
  ui.Drag({150, 150}, {250, 150}, 3);
  ui.Step();
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(ui.WhatTapReaches({150, 150}), "");
}

}  // namespace
