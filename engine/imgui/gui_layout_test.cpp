/*
 * Runs whole GUI frames and checks where elements land, how buttons and scroll views react, and
 * which calls throw. The fixture pairs one InputSystem with one GUIContext, and both keep their
 * state from frame to frame, which the tests of ids, scrolling and presses depend on. Frame runs a
 * hook between the begin and end calls, and rects are read only afterwards, because EndFrame is
 * what resolves them. Expected sizes come from the default measurer, which gives a narrow
 * character half the font size.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "engine/imgui/gui_context.h"
#include "engine/input/screen.h"

namespace engine {
namespace {

class GuiLayoutTest : public ::testing::Test {
 protected:
  // Runs one frame of `hook` and returns the element rects in call order.
  std::vector<Rect> Frame(const std::function<void()>& hook) {
    // Input has to enter its new frame first, since the context works with the pointer state of
    // that frame.
    input.BeginFrame();
    gui.BeginFrame();
    hook();
    gui.EndFrame();
    std::vector<Rect> rects;
    for (const GUIElement& e : gui.Elements()) rects.push_back(e.rect);
    return rects;
  }

  // Declared before gui, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  InputSystem input;
  GUIContext gui{input};
};

TEST_F(GuiLayoutTest, ExplicitRectsAreRelativeToTheirContainerAndClipToIt) {
  Frame([&] {
    gui.BeginArea({100, 50, 400, 300});
    gui.BeginArea({10, 10, 200, 100});
    gui.Box({5, 5, 20, 20}, "");
    gui.EndArea();
    gui.BeginArea({350, 250, 100, 100});  // sticks out of its parent
    gui.EndArea();
    gui.EndArea();
  });
  const auto& e = gui.Elements();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1].rect, (Rect{110, 60, 200, 100}));
  EXPECT_EQ(e[2].rect, (Rect{115, 65, 20, 20}));
  EXPECT_EQ(e[2].clip, (Rect{110, 60, 200, 100}));
  EXPECT_EQ(e[3].rect, (Rect{450, 300, 100, 100}));
  // An element's clip is what its container lets through, not its own rect. This area reaches x
  // 550 and y 400 while its parent ends at 500 and 350, yet its rect stays uncut.
  EXPECT_EQ(e[3].clip, (Rect{100, 50, 400, 300}));
  EXPECT_EQ(e[0].clip, (Rect{0, 0, 1280, 720}));  // the screen
}

TEST_F(GuiLayoutTest, StackedElementsFillTheWidthAndShareSpareHeight) {
  GUIStyle bare;
  bare.fontSize = 10;  // 5 px per character, 12 px lines
  bare.wordWrap = true;
  bare.padding = {1, 1, 2, 2};
  const auto rects = Frame([&] {
    gui.BeginArea({0, 0, 100, 300});
    // The 24 characters need 120 px. The first four words take 19 characters, 95 px, so only
    // "eeee" wraps; two 12 px lines and 4 px of padding make the height 28.
    gui.Label("aaaa bbbb cccc dddd eeee", bare);  // 98 px for text: two lines
    gui.BeginScrollView({}, LayoutOptions::ExpandHeight());
    gui.EndScrollView();
    gui.Label("x", bare, LayoutOptions::Width(30));
    // A stacked view without options also takes spare height, so it counts as the second expander
    // and both get 198 / 2 = 99.
    gui.BeginScrollView({});
    gui.EndScrollView();
    gui.Box("", LayoutOptions::Height(50));
    gui.EndArea();
  });
  ASSERT_EQ(rects.size(), 6u);
  EXPECT_EQ(rects[1], (Rect{0, 0, 100, 28}));
  // 300 - 28 - 16 - 58 (box with its 4 px margins) = 198 spare, two expanders.
  EXPECT_EQ(rects[2], (Rect{0, 28, 100, 99}));
  EXPECT_EQ(rects[3], (Rect{0, 127, 30, 16}));
  EXPECT_EQ(rects[4], (Rect{0, 143, 100, 99}));
  // The view above ends at 242 and the margin moves the box to 246. Its 50 px and the lower margin
  // then end exactly at the area's 300.
  EXPECT_EQ(rects[5], (Rect{4, 246, 92, 50}));
}

TEST_F(GuiLayoutTest, AnExplicitScrollViewOffsetsItsContent) {
  GUIStyle bare;
  Vector2 scroll{0, 1000};
  const auto frame = [&] {
    return Frame([&] {
      gui.BeginArea({20, 20, 500, 500});
      scroll = gui.BeginScrollView(Rect{10, 10, 200, 100}, scroll);
      for (int i = 0; i < 5; ++i) gui.Label("line", bare, LayoutOptions::Height(40));
      gui.EndScrollView();
      gui.EndArea();
    });
  };
  auto rects = frame();
  EXPECT_EQ(rects[1], (Rect{30, 30, 200, 100}));
  EXPECT_EQ(gui.Elements()[1].contentSize, (Vector2{200, 200}));
  // Five labels of 40 px make 200 px of content in a 100 px view, so the largest position is 100
  // and the first label lies that far above the view's top.
  EXPECT_EQ(rects[2], (Rect{30, 30 - 100, 200, 40}));  // drawn clamped to the end at once
  EXPECT_EQ(gui.Elements()[2].clip, (Rect{30, 30, 200, 100}));
  // BeginScrollView returns before its labels are stacked, so it can clamp only by the content
  // size of the frame before; the returned value is therefore checked after a second run.
  rects = frame();
  EXPECT_EQ(scroll, (Vector2{0, 100}));

  // NaN compares false with everything, so a plain range check can let it through. Both axes must
  // still come back as 0.
  scroll = {std::nanf(""), -std::numeric_limits<float>::infinity()};
  rects = frame();
  EXPECT_EQ(scroll, (Vector2{0, 0}));
  EXPECT_EQ(rects[2], (Rect{30, 30, 200, 40}));
}

TEST_F(GuiLayoutTest, TopLevelElementsUseTheScreen) {
  Screen::SetResolution(640, 480);
  const auto rects = Frame([&] {
    gui.Box("", LayoutOptions::Height(20));
    gui.BeginScrollView({});
    gui.EndScrollView();
  });
  // The resolution is static state that outlives the fixture, so it is put back for the tests that
  // follow.
  Screen::SetResolution(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
  EXPECT_EQ(rects[0], (Rect{4, 4, 632, 20}));
  EXPECT_EQ(rects[1], (Rect{0, 28, 640, 452}));
}

TEST_F(GuiLayoutTest, TheTopmostOfOverlappingButtonsTakesThePress) {
  int below = 0, above = 0;
  const auto hook = [&] {
    gui.BeginArea({0, 0, 200, 200});
    if (gui.Button("below", LayoutOptions::Height(100))) ++below;
    gui.EndArea();
    gui.BeginArea({0, 50, 200, 200});
    if (gui.Button("above", LayoutOptions::Height(100))) ++above;
    gui.EndArea();
  };
  Frame(hook);
  // With 4 px margins the lower button covers y 4 to 104 and the upper one 54 to 154. So 20 hits
  // only the first, while 80 lies in both and must count for the one drawn later.
  for (float y : {20.0f, 80.0f}) {
    input.InjectTouchBegan(0, {50, y});
    Frame(hook);
    input.InjectTouchEnded(0, {50, y});
    Frame(hook);
  }
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 1);
}

TEST_F(GuiLayoutTest, AButtonNotYetDrawnCannotBePressed) {
  bool pressed = false;
  input.InjectTouchBegan(0, {50, 20});
  Frame([] {});
  input.InjectTouchEnded(0, {50, 20});
  // The button covers y 4 to 104 in this very frame, so the release at 20 would hit it if the
  // current layout were used.
  Frame([&] { pressed = gui.Button("new", LayoutOptions::Height(100)); });
  EXPECT_FALSE(pressed);
}

TEST_F(GuiLayoutTest, IdsStayStableAcrossFramesAndDifferBetweenSiblings) {
  const auto hook = [&] {
    gui.BeginArea({0, 0, 100, 100});
    gui.Label("a");
    gui.Label("a");
    gui.EndArea();
  };
  Frame(hook);
  // Has to be a copy: Elements() returns a reference to the context's own list, which the next
  // frame replaces.
  const auto first = gui.Elements();
  Frame(hook);
  ASSERT_EQ(first.size(), gui.Elements().size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].id, gui.Elements()[i].id);
  // Both labels have the same text and parent, so an id has to depend on more than those.
  EXPECT_NE(first[1].id, first[2].id);
}

TEST_F(GuiLayoutTest, TextGrowingFrameByFrameLaysOutAsIfWrappedAfresh) {
  GUIStyle style;
  style.wordWrap = true;
  style.fontSize = 10;
  // Pieces that continue the last line, end in spaces, break inside long words and mix
  // wide characters, so each append lands somewhere different in the last line.
  const char* pieces[] = {"alpha beta", " gamma", "delta\n", "中文字符中文", "longwordlongwordlongword ",
                          "  x", "", "\n\n", "y z 中", "end"};
  std::string text;
  const auto hook = [&](GUIContext& context) {
    // At font size 10, eleven narrow characters (55 px) or five wide ones (50 px) fit in 57 px.
    context.BeginArea({0, 0, 57, 1000});
    context.Label(text, style);
    context.EndArea();
  };
  for (const char* piece : pieces) {
    text += piece;
    Frame([&] { hook(gui); });
    InputSystem freshInput;
    // A new context has no cached layout and must wrap the whole text, which makes it the
    // reference for gui, whose cache carries over from the previous piece.
    GUIContext fresh(freshInput);
    freshInput.BeginFrame();
    fresh.BeginFrame();
    hook(fresh);
    fresh.EndFrame();
    ASSERT_EQ(gui.Elements()[1].rect, fresh.Elements()[1].rect) << text;
    ASSERT_EQ(gui.GetDrawList().size(), fresh.GetDrawList().size()) << text;
    for (size_t i = 0; i < fresh.GetDrawList().size(); ++i) {
      EXPECT_EQ(gui.GetDrawList()[i].text, fresh.GetDrawList()[i].text) << text;
      EXPECT_EQ(gui.GetDrawList()[i].rect, fresh.GetDrawList()[i].rect) << text;
    }
  }
  text = "short";  // not an append: laid out again
  Frame([&] { hook(gui); });
  EXPECT_EQ(gui.Elements()[1].rect.height, 12);
}

TEST_F(GuiLayoutTest, MisusedCallsThrowAndAnOpenAreaIsClosedAtFrameEnd) {
  EXPECT_THROW(gui.Label("x"), std::logic_error);
  EXPECT_THROW(gui.EndFrame(), std::logic_error);
  gui.BeginFrame();
  // A rejected call must leave the state as it was: the frame opened above stays open and the
  // calls below continue in it.
  EXPECT_THROW(gui.BeginFrame(), std::logic_error);
  EXPECT_THROW(gui.EndArea(), std::logic_error);
  gui.BeginArea({0, 0, 10, 10});
  EXPECT_THROW(gui.EndScrollView(), std::logic_error);
  gui.Label("left open, as by a hook that threw");
  gui.EndFrame();
  EXPECT_EQ(gui.Elements().size(), 2u);

  // The single rect shows that neither the area nor its label carries over into the next frame.
  const auto rects = Frame([&] { gui.Box({1, 2, 3, 4}, ""); });
  EXPECT_EQ(rects, (std::vector<Rect>{{1, 2, 3, 4}}));
}

}  // namespace
}  // namespace engine
