// PageView: page positions, the snap after a drag and its glide, jumps, and the sample
// controller's buttons.

#include "framework/ui/paging/page_view.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "framework/ui/paging/game_controller.h"
#include "framework/ui/paging/paging_test_util.h"

namespace {

using namespace paging_test;
using engine::ui::ScrollRect;

// Three pages of this width hide 600 px, so one pixel of drag is 1/600 of the normalised position.
constexpr engine::ui::Rect FRAME{100, 200, 300, 200};
// The centre of FRAME, so the press lands on the visible page.
constexpr Vector2 PRESS{250, 300};

// Both pointers are borrowed from the scene and are valid only while their objects live.
struct Pages {
  ScrollRect* scroll = nullptr;
  PageView* view = nullptr;
};

// A plain horizontal scroll view with `count` pages side by side and a PageView, after its
// first frame.
Pages AddPageView(UiHarness& ui, int count) {
  // With a zero threshold even a small first move counts as a drag.
  ui.Events().pixelDragThreshold = 0;
  Pages pages;
  engine::ui::Image& frame = ui.AddImage("Pages", FRAME, nullptr, {0.16f, 0.17f, 0.2f, 1});
  frame.GetSceneObject()->AddComponent<engine::ui::RectMask2D>();
  pages.scroll = frame.GetSceneObject()->AddComponent<ScrollRect>();
  pages.scroll->vertical = false;
  RectTransform& content = ui.AddRect("Content", {0, 0, FRAME.width, FRAME.height}, frame.GetRectTransform());
  pages.scroll->content = &content;
  for (int i = 0; i < count; ++i)
    ui.AddImage("Page" + std::to_string(i), {FRAME.width * i, 0, FRAME.width, FRAME.height}, &content, PageColor(i));
  // Added after the pages because Start counts the content's children once, on the first frame.
  pages.view = frame.GetSceneObject()->AddComponent<PageView>();
  ui.Step();
  return pages;
}

TEST(PageViewTest, TheFirstFrameSizesTheContentAndPlacesOnePositionPerPage) {
  struct Case {
    int count;
    std::vector<float> positions;
  };
  // Five pages hide 1200 px, so each adds 300 / 1200 = 0.25. One page hides nothing and takes the
  // zero branch; no pages leave posList empty.
  for (const Case& c : {Case{3, {0, 0.5f, 1}}, Case{5, {0, 0.25f, 0.5f, 0.75f, 1}}, Case{1, {0}}, Case{0, {}}}) {
    SCOPED_TRACE(c.count);
    UiHarness ui;
    Pages pages = AddPageView(ui, c.count);
    EXPECT_EQ(pages.scroll->content->SizeDelta(), (Vector2{300.0f * c.count, 200}));
    EXPECT_EQ(pages.view->posList, c.positions);
    EXPECT_EQ(pages.view->rect.Get(), pages.scroll);
  }
}

TEST(PageViewTest, ADragEndGlidesToTheNearestProjectedPage) {
  struct Case {
    const char* name;
    float sensitivity;
    float dragX;
    int page;
  };
  // With 600 px hidden, 200 px is 0.33, nearer to 0.5 than to 0, while 150 px is 0.25, an exact
  // tie. In the last case 0.67 + 0.67 * 4 is far above 1 and is clamped.
  const Case cases[] = {
      {"200 px left is nearest page 1", 0, -200, 1},
      {"100 px left is nearest page 0", 0, -100, 0},
      {"exactly between two pages the first wins", 0, -150, 0},
      {"a sensitivity of 1 doubles a 100 px drag to page 1", 1, -100, 1},
      {"a projection past the end clamps to the last page", 4, -400, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiHarness ui;
    Pages pages = AddPageView(ui, 3);
    pages.view->sensitivity = c.sensitivity;
    std::vector<int> changed;
    pages.view->OnPageChanged = [&](int page) { changed.push_back(page); };
    Gesture(ui, PRESS, {PRESS + Vector2{c.dragX / 2, 0}, PRESS + Vector2{c.dragX, 0}});
    EXPECT_EQ(changed, std::vector<int>{c.page}) << "from -1 every first page is a change";
    EXPECT_EQ(pages.view->currentPageIndex, c.page);
    EXPECT_EQ(pages.view->targethorizontal, pages.view->posList[c.page]);
    // The limit of 60 frames stops a glide that never ends from hanging the test.
    int frames = 0;
    while (!pages.view->stopMove && frames < 60) ui.Step(), ++frames;
    // The default smooting of 4 gives 0.25 s, or 15 frames; one frame either way allows for
    // rounding in the summed time.
    EXPECT_GE(frames, 14) << "a quarter of a second at 60 frames per second";
    EXPECT_LE(frames, 16);
    // On the target to the scroll rect's own precision (it skips moves under 0.01 px).
    const auto pixelsOff = [&] { return std::fabs(pages.scroll->HorizontalNormalizedPosition() - pages.view->posList[c.page]) * 600; };
    // The factor 600 in pixelsOff is the hidden width, which turns a normalised error into pixels.
    EXPECT_LT(pixelsOff(), 0.01f);
    ui.Step(10);
    EXPECT_LT(pixelsOff(), 0.01f) << "no inertia after";
  }
}

TEST(PageViewTest, PageToJumpsInsideThePagesAndOnlyWarnsOutside) {
  UiHarness ui;
  Pages pages = AddPageView(ui, 3);
  std::vector<int> changed;
  pages.view->OnPageChanged = [&](int page) { changed.push_back(page); };
  LogCapture log;
  // These are the nearest indices on either side of the valid range 0 to 2.
  for (int outside : {-1, 3}) pages.view->pageTo(outside);
  EXPECT_EQ(log.warnings, (std::vector<std::string>{"页码不存在", "页码不存在"}));
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(pages.view->currentPageIndex, -1);

  pages.view->pageTo(2);
  EXPECT_NEAR(pages.scroll->HorizontalNormalizedPosition(), 1, 1e-6) << "at once";
  // The repeated jump sets the position again, but ChangePage returns early, so changed holds a
  // single 2.
  pages.view->pageTo(2);
  EXPECT_EQ(changed, std::vector<int>{2});

  // A jump during a glide ends the glide where it jumped to.
  Gesture(ui, PRESS, {PRESS + Vector2{100, 0}, PRESS + Vector2{200, 0}});
  // Dragging 200 px right from page 2 ends at 0.67, nearest to page 1. The glide must still be
  // running here, or the jump below would interrupt nothing.
  ASSERT_FALSE(pages.view->stopMove);
  pages.view->pageTo(0);
  // Thirty frames is twice the length of a glide, so one that survived the jump would have moved
  // the content by now.
  ui.Step(30);
  EXPECT_NEAR(pages.scroll->HorizontalNormalizedPosition(), 0, 1e-6);
  EXPECT_EQ(pages.view->currentPageIndex, 0);

  pages.view->SetPageIndex(1);
  pages.view->SetPageIndex(1);
  // In order: the first jump, the drag, the jump to 0 and the first SetPageIndex; the second
  // SetPageIndex repeats the page and is not reported.
  EXPECT_EQ(changed, (std::vector<int>{2, 1, 0, 1}));
  EXPECT_NEAR(pages.scroll->HorizontalNormalizedPosition(), 0, 1e-6) << "SetPageIndex does not move";
}

TEST(PageViewTest, OnPageChangedMayDestroyThePageView) {
  UiHarness ui;
  Pages pages = AddPageView(ui, 3);
  // The Ref reads as null once the view is destroyed, whereas the raw pointer in pages would
  // dangle.
  const engine::Ref<PageView> ref(pages.view);
  // The handler runs inside ChangePage, called from OnEndDrag, so both must touch no member once
  // it returns.
  pages.view->OnPageChanged = [&](int) { engine::DestroyImmediate(pages.scroll->GetSceneObject()); };
  Gesture(ui, PRESS, {PRESS + Vector2{-100, 0}, PRESS + Vector2{-200, 0}});
  ui.Step(20);
  EXPECT_EQ(ref, nullptr);
}

TEST(GameControllerTest, ItsButtonsTurnThePagesAndItFollowsThem) {
  UiHarness ui;
  Pages pages = AddPageView(ui, 3);
  engine::ui::Button& last = ui.AddButton("Last", {100, 100, 80, 60});
  engine::ui::Button& next = ui.AddButton("Next", {320, 100, 80, 60});
  auto* controller = ui.AddRect("Controller", {0, 0, 1, 1}).GetSceneObject()->AddComponent<GameController>();
  controller->pageView = pages.view;
  controller->lastBtn = &last;
  controller->nextBtn = &next;
  // The references are assigned before this step so that the controller's first frame finds them.
  ui.Step();
  // Takes currentPageIndex from -1 to 0, so the taps below count from a known page.
  pages.view->pageTo(0);
  LogCapture log;
  // The centres of the two buttons.
  const Vector2 lastAt{140, 130}, nextAt{360, 130};
  ui.Tap(nextAt);
  ui.Tap(nextAt);
  EXPECT_EQ(controller->PageText(), 2);
  EXPECT_NEAR(pages.scroll->HorizontalNormalizedPosition(), 1, 1e-6);
  ui.Tap(nextAt);
  EXPECT_EQ(log.warnings, std::vector<std::string>{"页码不存在"}) << "no page after the last";
  // The refused tap left the page at 2, so one step back gives 1.
  ui.Tap(lastAt);
  EXPECT_EQ(controller->Index, 1);

  controller->Destroy();
  EXPECT_FALSE(pages.view->OnPageChanged);
  engine::DestroyImmediate(controller);
  ui.Tap(nextAt);
  ui.Step();
  EXPECT_EQ(pages.view->currentPageIndex, 1) << "a destroyed controller's buttons do nothing";
}

}  // namespace
