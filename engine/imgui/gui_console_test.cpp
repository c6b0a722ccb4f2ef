// The on-screen console is the GUI's first user; these tests drive one built the same way:
// an area of the whole width and 0.9 of the height, a box filling it, a scroll view holding
// the whole log in one wrapped 25 px white label, and a "clear" button 80 px high below it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "engine/imgui/gui.h"

namespace engine {
namespace {

MATCHER_P(RectNear, want, testing::PrintToString(want)) {
  const float eps = 1e-3f;
  return std::abs(arg.x - want.x) < eps && std::abs(arg.y - want.y) < eps &&
         std::abs(arg.width - want.width) < eps && std::abs(arg.height - want.height) < eps;
}

enum { AREA, BOX, LAYOUT_AREA, SCROLL, LABEL, BUTTON };

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    style.textColor = {1, 1, 1, 1};
    style.wordWrap = true;
    style.fontSize = 25;
    // 50 messages of 30 five-letter words: each wraps to two lines (20 + 10 words) at 1280 px.
    for (int i = 0; i < 50; ++i) {
      std::string message;
      for (int w = 0; w < 30; ++w) message += w == 0 ? "abcd" : " abcd";
      log += message + "\n";
    }
  }

  void Frame() {
    input.BeginFrame();
    GUIContext::Scope scope(gui);
    GUI::BeginFrame();
    GUI::BeginArea(area);
    GUI::Box(Rect{0, 0, area.width, area.height}, "");
    GUI::EndArea();
    GUI::BeginArea(area);
    scroll = GUI::BeginScrollView(scroll);
    GUI::Label(log, style);
    GUI::EndScrollView();
    pressed = GUI::Button("clear", LayoutOptions::Height(80));
    if (pressed) {
      log.clear();
      ++presses;
    }
    GUI::EndArea();
    GUI::EndFrame();
  }

  const GUIElement& Element(int index) const { return gui.Elements().at(static_cast<size_t>(index)); }

  InputSystem input;
  GUIContext gui{input};
  const Rect area{0, 0, 1280, 720 * 0.9f};
  GUIStyle style;
  std::string log;
  Vector2 scroll;
  bool pressed = false;
  int presses = 0;
};

constexpr float LOG_HEIGHT = 101 * 30;  // 100 wrapped lines and the empty one after the last line feed
constexpr float VIEW_HEIGHT = 648 - (4 + 80 + 4);

TEST_F(ConsoleTest, ElementsTakeTheirRects) {
  Frame();
  ASSERT_EQ(gui.Elements().size(), 6u);
  EXPECT_THAT(Element(AREA).rect, RectNear(Rect{0, 0, 1280, 648}));
  EXPECT_THAT(Element(BOX).rect, RectNear(Rect{0, 0, 1280, 648}));
  EXPECT_THAT(Element(LAYOUT_AREA).rect, RectNear(Rect{0, 0, 1280, 648}));
  EXPECT_THAT(Element(SCROLL).rect, RectNear(Rect{0, 0, 1280, VIEW_HEIGHT}));
  EXPECT_THAT(Element(LABEL).rect, RectNear(Rect{0, 0, 1280, LOG_HEIGHT}));
  EXPECT_THAT(Element(LABEL).clip, RectNear(Rect{0, 0, 1280, VIEW_HEIGHT}));
  EXPECT_THAT(Element(BUTTON).rect, RectNear(Rect{4, VIEW_HEIGHT + 4, 1272, 80}));
  EXPECT_EQ(Element(BUTTON).text, "clear");
  EXPECT_FLOAT_EQ(Element(SCROLL).contentSize.y, LOG_HEIGHT);
}

TEST_F(ConsoleTest, DrawListPaintsInCallOrderAndOnlyVisibleLines) {
  Frame();
  const DrawList& draw = gui.GetDrawList();
  ASSERT_FALSE(draw.empty());
  EXPECT_EQ(draw.front().kind, DrawKind::FillRect);  // the box, first
  EXPECT_THAT(draw.front().rect, RectNear(Rect{0, 0, 1280, 648}));

  std::vector<const DrawCommand*> logLines;
  const DrawCommand* buttonText = nullptr;
  for (const DrawCommand& c : draw) {
    if (c.kind != DrawKind::Text) continue;
    if (c.text == "clear") buttonText = &c;
    else logLines.push_back(&c);
  }
  // 560 px of 30 px lines: lines 0..18, the last one cut by the clip.
  ASSERT_EQ(logLines.size(), 19u);
  std::string firstLine = "abcd";
  for (int w = 1; w < 20; ++w) firstLine += " abcd";
  EXPECT_EQ(logLines[0]->text, firstLine);
  EXPECT_EQ(logLines[0]->rect, (Rect{0, 0, 99 * 12.5f, 30}));
  EXPECT_EQ(logLines[0]->fontSize, 25);
  EXPECT_EQ(logLines[0]->color, Color::White());
  EXPECT_EQ(logLines[1]->rect.y, 30);
  for (const DrawCommand* c : logLines) EXPECT_THAT(c->clip, RectNear(Rect{0, 0, 1280, VIEW_HEIGHT}));

  // Centred in the button's padded rect: 5 chars of 7 px, 16.8 px line.
  ASSERT_NE(buttonText, nullptr);
  EXPECT_FLOAT_EQ(buttonText->rect.x, 10 + (1260 - 35) / 2.0f);
  EXPECT_NEAR(buttonText->rect.y, VIEW_HEIGHT + 4 + 3 + (74 - 16.8f) / 2, 1e-3);
  // The scroll thumb comes after the content it belongs to, and the button after both.
  EXPECT_LT(&*logLines.back(), buttonText);
}

TEST_F(ConsoleTest, DragScrollsTheContentAndClampsAtBothEnds) {
  Frame();
  input.InjectTouchBegan(0, {640, 300});
  Frame();
  EXPECT_EQ(scroll, (Vector2{0, 0}));

  input.InjectTouchMoved(0, {640, 100});  // finger up 200 px: content follows
  Frame();
  EXPECT_EQ(scroll, (Vector2{0, 200}));
  EXPECT_EQ(Element(LABEL).rect.y, -200);
  EXPECT_EQ(Element(SCROLL).scrollPosition, (Vector2{0, 200}));

  input.InjectTouchMoved(0, {650, 1100});  // far down: clamps at the top
  Frame();
  EXPECT_EQ(scroll, (Vector2{0, 0}));
  EXPECT_EQ(Element(LABEL).rect.y, 0);

  input.InjectTouchMoved(0, {650, -5000});  // far up: clamps at the end
  Frame();
  EXPECT_NEAR(scroll.y, LOG_HEIGHT - VIEW_HEIGHT, 1e-3);
  EXPECT_NEAR(Element(LABEL).rect.y, -(LOG_HEIGHT - VIEW_HEIGHT), 1e-3);
  input.InjectTouchEnded(0, {650, -5000});
  Frame();
  Frame();
  EXPECT_NEAR(scroll.y, LOG_HEIGHT - VIEW_HEIGHT, 1e-3);  // stays after release

  // The wheel scrolls the view under the mouse, one notch at a time.
  input.InjectMouseMove({640, 300});
  input.InjectMouseWheel({0, 1});
  Frame();
  Frame();
  EXPECT_NEAR(scroll.y, LOG_HEIGHT - VIEW_HEIGHT - GUIContext::WHEEL_STEP, 1e-3);
  EXPECT_EQ(presses, 0);
}

TEST_F(ConsoleTest, ButtonPressesOnlyForDownAndUpInsideIt) {
  const Vector2 inside{640, 604}, alsoInside{20, 570}, outside{640, 300}, offScreen{640, 700};
  struct Case {
    const char* name;
    Vector2 down, up;
    int presses;
  };
  const Case cases[] = {
      {"down and up inside", inside, alsoInside, 1},
      {"up outside", inside, outside, 0},
      {"down outside", outside, inside, 0},
      {"below the area", offScreen, offScreen, 0},
  };
  for (const Case& c : cases) {
    presses = 0;
    Frame();
    input.InjectTouchBegan(3, c.down);
    Frame();
    EXPECT_FALSE(pressed) << c.name << ": reported on the down";
    input.InjectTouchMoved(3, c.up);
    Frame();
    EXPECT_FALSE(pressed) << c.name;
    input.InjectTouchEnded(3, c.up);
    Frame();
    EXPECT_EQ(presses, c.presses) << c.name;
    Frame();
    EXPECT_EQ(presses, c.presses) << c.name << ": reported twice";
  }
}

TEST_F(ConsoleTest, AMouseClickAlsoPresses) {
  Frame();
  input.InjectMouseMove({100, 600});
  input.InjectMouseButton(0, true);
  input.InjectMouseButton(0, false);  // within one frame: seen down, then up next frame
  Frame();
  EXPECT_FALSE(pressed);
  Frame();
  EXPECT_TRUE(pressed);
}

TEST_F(ConsoleTest, ClearShrinksTheContentAndTheScrollFollows) {
  Frame();
  input.InjectTouchBegan(0, {640, 500});
  Frame();
  input.InjectTouchMoved(0, {640, 0});
  Frame();
  input.InjectTouchEnded(0, {640, 0});
  Frame();
  ASSERT_EQ(scroll.y, 500);

  input.InjectTouchBegan(1, {640, 604});
  Frame();
  input.InjectTouchEnded(1, {640, 604});
  Frame();
  ASSERT_EQ(presses, 1);
  EXPECT_TRUE(log.empty());

  Frame();  // drawn empty at once; the returned position catches up a frame later
  EXPECT_THAT(Element(LABEL).rect, RectNear(Rect{0, 0, 1280, 30}));
  EXPECT_EQ(Element(SCROLL).scrollPosition, (Vector2{0, 0}));
  Frame();
  EXPECT_EQ(scroll, (Vector2{0, 0}));

  log = "after\n";
  Frame();
  EXPECT_EQ(Element(LABEL).text, "after\n");
}

TEST_F(ConsoleTest, ADragThatStartsOnAButtonInsideTheScrollViewDoesNotPress) {
  // A button in the scrolled content: tapping presses it, dragging scrolls instead.
  bool inner = false;
  const auto frame = [&] {
    input.BeginFrame();
    gui.BeginFrame();
    scroll = gui.BeginScrollView(Rect{0, 0, 400, 100}, scroll);
    for (int i = 0; i < 10; ++i) inner = gui.Button("item", LayoutOptions::Height(42)) || inner;
    gui.EndScrollView();
    gui.EndFrame();
  };
  frame();
  input.InjectTouchBegan(0, {200, 20});
  frame();
  input.InjectTouchMoved(0, {200, 5});  // 15 px: more than the drag threshold
  frame();
  input.InjectTouchEnded(0, {200, 5});
  frame();
  EXPECT_FALSE(inner);
  EXPECT_EQ(scroll.y, 15);

  input.InjectTouchBegan(0, {200, 20});
  frame();
  input.InjectTouchEnded(0, {200, 22});
  frame();
  EXPECT_TRUE(inner);
}

}  // namespace
}  // namespace engine
