// Nested drag routing: which of two nested scroll views takes a gesture, for the paged router
// and the plain one, in both nestings; the 45 degree boundary; cancelled, second-finger and
// interrupted gestures; and callbacks that destroy a view mid-gesture.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/paging_test_util.h"
#include "framework/ui/paging/scroll_rect_ex.h"

namespace {

using namespace paging_test;
using engine::ui::ScrollRect;

// A vertical list of `height` filling `parent`, its content anchored at the top.
template <class Scroll>
Scroll& AddVerticalList(UiHarness& ui, const std::string& name, RectTransform& parent, float height) {
  engine::ui::Image& view = ui.AddImage(name, {0, 0, 10, 10}, &parent, {0.1f, 0.1f, 0.12f, 1});
  Stretch(*view.GetRectTransform());
  view.GetSceneObject()->AddComponent<engine::ui::RectMask2D>();
  auto* scroll = view.GetSceneObject()->template AddComponent<Scroll>();
  scroll->horizontal = false;
  RectTransform& content = ui.AddRect("Content", {0, 0, 10, height}, view.GetRectTransform());
  // Anchored to both top corners, the content takes its width from the view, so the size delta is
  // 0 across and the full height down. With the pivot on the top edge, position (0, 0) shows the
  // start of the list.
  content.SetAnchorMin({0, 1});
  content.SetAnchorMax({1, 1});
  content.SetPivot({0.5f, 1});
  content.SetSizeDelta({0, height});
  content.SetAnchoredPosition({0, 0});
  scroll->content = &content;
  return *scroll;
}

// A horizontal plain scroll view filling `parent`, its content `width` wide anchored left.
ScrollRect& AddHorizontalList(UiHarness& ui, const std::string& name, RectTransform& parent, float width) {
  engine::ui::Image& view = ui.AddImage(name, {0, 0, 10, 10}, &parent, {0.1f, 0.1f, 0.12f, 1});
  Stretch(*view.GetRectTransform());
  auto* scroll = view.GetSceneObject()->AddComponent<ScrollRect>();
  scroll->vertical = false;
  RectTransform& content = ui.AddRect("Content", {0, 0, width, 10}, view.GetRectTransform());
  // The same idea turned on its side: anchored along the left edge, the content takes its height
  // from the view and only the width is given.
  content.SetAnchorMin({0, 0});
  content.SetAnchorMax({0, 1});
  content.SetPivot({0, 0.5f});
  content.SetSizeDelta({width, 0});
  content.SetAnchoredPosition({0, 0});
  scroll->content = &content;
  return *scroll;
}

// PRESS is the middle of FRAME: 100 + 300 / 2 = 250 and 200 + 200 / 2 = 300.
constexpr engine::ui::Rect FRAME{100, 200, 300, 200};
constexpr Vector2 PRESS{250, 300};

// Returns pointer positions, not deltas, and one more than `count`, because the first step has its
// own entry. Steps({-12, 0}, {-100, 0}, 5) gives six points whose x runs 238, 138, 38, -62, -162,
// -262.
std::vector<Vector2> Steps(Vector2 first, Vector2 each, int count, Vector2 press = PRESS) {
  std::vector<Vector2> points{press + first};
  for (int i = 1; i <= count; ++i) points.push_back(press + first + each * static_cast<float>(i));
  return points;
}

// Outer horizontal pager of three pages; on page 0 an inner vertical list with the router.
struct ListInPager {
  Pager outer;
  ScrollRectBase* inner = nullptr;
  MainUIScrollRectInsideCtrl* router = nullptr;
  explicit ListInPager(UiHarness& ui) {
    // With no threshold to cross, a first step of 10 pixels is enough to start a drag and be the
    // one that decides its direction.
    ui.Events().pixelDragThreshold = 0;
    outer = AddPager(ui, "Pager", FRAME, 3);
    inner = &AddVerticalList<ScrollRectBase>(ui, "List", *outer.pages[0], 800);
    // Added after the scroll view, because the router looks for its inner view on the same object
    // when it awakes.
    router = inner->GetSceneObject()->AddComponent<MainUIScrollRectInsideCtrl>();
    router->anotherScrollRect = outer.scroll;
    ui.Step();
  }
};

// Outer vertical list; at the top of its content an inner horizontal pager with the router.
struct PagerInList {
  ScrollRectBase* outer = nullptr;
  Pager inner;
  MainUIScrollRectInsideCtrl* router = nullptr;
  explicit PagerInList(UiHarness& ui) {
    ui.Events().pixelDragThreshold = 0;
    RectTransform& frame = ui.AddRect("ListFrame", {100, 100, 300, 400});
    outer = &AddVerticalList<ScrollRectBase>(ui, "List", frame, 1200);
    // The content is 1200 high with y pointing up, so a pager 200 high placed at y 1000 fills the
    // topmost part, which is what the list shows at first.
    inner = AddPagerView(ui, "Pager", {0, 1200 - 200, 300, 200}, 3, outer->content.Get());
    router = inner.scroll->GetSceneObject()->AddComponent<MainUIScrollRectInsideCtrl>();
    router->anotherScrollRect = outer;
    // The inner view scrolls sideways in this nesting, so the default of true would send each
    // gesture to the wrong view.
    router->thisIsUpAndDown = false;
    ui.Step();
    inner.scroll->SetPageGrid(*inner.content, 3);
    ui.Step(60);
  }
};

struct RouteCase {
  const char* name;
  Vector2 first;  // the gesture's first movement
  Vector2 each;   // every movement after it
  // False means that the outer view is expected to take the gesture instead.
  bool innerMoves;
};

// The middle rows pin the boundary: 10 > 10 is false, so the second stays with the list, while
// 10.5 > 10 sends the third to the pager although all its later steps are the same. Each row gets
// a fresh harness, so no page or offset carries over.
TEST(MainUIScrollRectInsideCtrlTest, AVerticalListInAPagerTakesVerticalGesturesAndPassesSidewaysOnes) {
  const RouteCase cases[] = {
      {"straight up scrolls the list", {0, 12}, {0, 40}, true},
      // Only the first step decides: the rest go the same way in both rows.
      {"exactly 45 degrees counts as vertical", {-10, 10}, {-100, 40}, true},
      {"just past 45 degrees turns the page", {-10.5f, 10}, {-100, 40}, false},
      {"sideways turns the page", {-12, 0}, {-100, 0}, false},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiHarness ui;
    ListInPager screen(ui);
    const float listY = screen.inner->content->AnchoredPosition().y;
    Gesture(ui, PRESS, Steps(c.first, c.each, 5));
    ui.Step(60);
    const bool innerMoved = screen.inner->content->AnchoredPosition().y != listY;
    EXPECT_EQ(innerMoved, c.innerMoves);
    // The sideways rows pull more than 500 pixels across a pager 300 wide, yet one gesture is
    // expected to turn one page only.
    EXPECT_EQ(screen.outer.scroll->currentPage, c.innerMoves ? 0 : 1);
    EXPECT_TRUE(screen.inner->Enabled());
    EXPECT_TRUE(screen.outer.scroll->Enabled());
    EXPECT_TRUE(screen.router->bFirstDrag);
    EXPECT_FALSE(screen.inner->UseDrag()) << "the router takes its inner view's drags";
  }
}

// The nesting is reversed, so the tie at 45 degrees now goes to the outer view: vertical still
// wins, and here the list is outside.
TEST(MainUIScrollRectInsideCtrlTest, APagerInAVerticalListTakesSidewaysGesturesAndPassesVerticalOnes) {
  const RouteCase cases[] = {
      {"sideways turns the inner page", {-12, 0}, {-100, 0}, true},
      {"exactly 45 degrees scrolls the list", {10, 10}, {0, 40}, false},
      {"straight up scrolls the list", {0, 12}, {0, 40}, false},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiHarness ui;
    PagerInList screen(ui);
    const float listY = screen.outer->content->AnchoredPosition().y;
    const Vector2 press{250, 400};  // on the pager at the top of the list
    Gesture(ui, press, Steps(c.first, c.each, 5, press));
    ASSERT_TRUE(SettlePage(ui, *screen.inner.scroll));
    EXPECT_EQ(screen.inner.scroll->currentPage, c.innerMoves ? 1 : 0);
    // Checked as a pair with the page: the list must move in exactly the rows where the pager
    // stays on page 0, so a gesture that moved both views or neither would fail.
    EXPECT_EQ(screen.outer->content->AnchoredPosition().y != listY, !c.innerMoves);
    EXPECT_TRUE(screen.inner.scroll->Enabled());
    EXPECT_TRUE(screen.outer->Enabled());
  }
}

TEST(MainUIScrollRectInsideCtrlTest, ACancelledGestureRestoresBothAndTheNextGestureDecidesAfresh) {
  UiHarness ui;
  ListInPager screen(ui);
  ui.Down(0, PRESS);
  ui.Move(0, PRESS + Vector2{-15, 0});
  // The pull is 30 pixels in all, a tenth of the pager's width, and the pager is expected to
  // settle back on page 0 after the cancel.
  ui.Move(0, PRESS + Vector2{-30, 0});
  EXPECT_FALSE(screen.inner->Enabled()) << "a sideways gesture belongs to the pager";
  ui.Cancel(0);
  EXPECT_TRUE(screen.inner->Enabled());
  EXPECT_TRUE(screen.outer.scroll->Enabled());
  EXPECT_TRUE(screen.router->bFirstDrag);
  EXPECT_FALSE(screen.outer.scroll->bDragging()) << "the pager's drag was ended";
  ASSERT_TRUE(SettlePage(ui, *screen.outer.scroll));
  EXPECT_EQ(screen.outer.scroll->currentPage, 0);

  const float listY = screen.inner->content->AnchoredPosition().y;
  // This gesture starts vertically. A direction left over from the cancelled one would send it to
  // the pager and leave the list where it was.
  Gesture(ui, PRESS, Steps({0, 15}, {0, 40}, 4));
  EXPECT_NE(screen.inner->content->AnchoredPosition().y, listY) << "vertical this time";
  EXPECT_EQ(screen.outer.scroll->currentPage, 0);
}

// Finger 0 opens with (0, 15), which gives the gesture to the list and turns the pager off. Finger
// 1 then slides 360 pixels to the left, further than the pager is wide, so it would show at once
// if it were routed.
TEST(MainUIScrollRectInsideCtrlTest, OnlyThePointerThatBeganTheGestureIsRouted) {
  UiHarness ui;
  ListInPager screen(ui);
  ui.Down(0, PRESS);
  ui.Move(0, PRESS + Vector2{0, 15});
  ui.Move(0, PRESS + Vector2{0, 60});
  // A second finger sliding sideways neither re-decides nor turns the page.
  ui.Down(1, PRESS + Vector2{-40, -40});
  ui.Move(1, PRESS + Vector2{-80, -40});
  ui.Move(1, PRESS + Vector2{-400, -40});
  // Finger 1 lifts first. Its id is not the one the router holds, so this must not count as the
  // end of finger 0's gesture, and the checks below see the state still in force.
  ui.Up(1, PRESS + Vector2{-400, -40});
  EXPECT_TRUE(screen.inner->Enabled());
  EXPECT_FALSE(screen.outer.scroll->Enabled()) << "still finger 0's vertical gesture";
  EXPECT_FALSE(screen.router->bFirstDrag);
  ui.Up(0, PRESS + Vector2{0, 60});
  ui.Step(60);
  EXPECT_TRUE(screen.outer.scroll->Enabled());
  EXPECT_EQ(screen.outer.scroll->currentPage, 0);
}

// Either way OuterAcceptsDrags is false, so the router ignores the gesture from its begin on. The
// list stays still as well, because the router turned off the list's own UseDrag at creation and
// nothing else feeds it drags.
TEST(MainUIScrollRectInsideCtrlTest, NothingIsRoutedWithoutAnOuterViewThatTakesDrags) {
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "refusing");
    UiHarness ui;
    ListInPager screen(ui);
    if (missing) {
      // Destroys the scroll component alone, so the pages and the list nested in them remain for
      // the checks.
      engine::DestroyImmediate(screen.outer.scroll);
    } else {
      screen.outer.scroll->SetUseDrag(false);
    }
    const float listY = screen.inner->content->AnchoredPosition().y;
    Gesture(ui, PRESS, Steps({0, 15}, {0, 40}, 4));
    EXPECT_EQ(screen.inner->content->AnchoredPosition().y, listY);
    EXPECT_TRUE(screen.inner->Enabled());
    if (!missing) {
      EXPECT_TRUE(screen.outer.scroll->Enabled()) << "not disabled when it refuses drags";
    }
  }
}

TEST(MainUIScrollRectInsideCtrlTest, ARouterDisabledMidGestureEndsTheDragItRoutedAndEnablesBoth) {
  UiHarness ui;
  ListInPager screen(ui);
  std::vector<int> told;
  screen.outer.scroll->SetEndDragItem([&](int page) { told.push_back(page); });
  ui.Down(0, PRESS);
  ui.Move(0, PRESS + Vector2{-15, 0});
  ui.Move(0, PRESS + Vector2{-430, 0});
  // No pointer event comes with this, so the router ends the drag with the last event it stored,
  // the one at -430. That is far enough to report page 1; an event kept from the first step would
  // only say -15.
  screen.router->SetEnabled(false);
  EXPECT_EQ(told, std::vector<int>{1}) << "ended where the pointer last was";
  EXPECT_TRUE(screen.inner->Enabled());
  EXPECT_TRUE(screen.outer.scroll->Enabled());
  // The router has already forgotten the pointer, so this release must not end the drag a second
  // time.
  ui.Up(0, PRESS + Vector2{-430, 0});
  EXPECT_EQ(told, std::vector<int>{1}) << "and only once";
}

// Five moves are sent and the callback destroys its target on the second call. A count of exactly
// 2 therefore shows that no later step reaches the destroyed view.
TEST(MainUIScrollRectInsideCtrlTest, ADragCallbackMayDestroyEitherView) {
  for (bool destroyInner : {true, false}) {
    SCOPED_TRACE(destroyInner ? "inner" : "outer");
    UiHarness ui;
    ListInPager screen(ui);
    // The gesture has to go to the view that will be destroyed, or the callback would not run:
    // vertical for the list, sideways for the pager.
    const bool sideways = !destroyInner;
    ScrollRectBase* taker = destroyInner ? screen.inner : screen.outer.scroll;
    // The inner view's whole object (with its router), or the outer view alone.
    engine::Object* victim = destroyInner ? static_cast<engine::Object*>(screen.inner->GetSceneObject()) : screen.outer.scroll;
    int calls = 0;
    taker->SetDragEvent([&](engine::ui::PointerEventData&) {
      if (++calls == 2) engine::DestroyImmediate(victim);
    });
    Gesture(ui, PRESS, sideways ? Steps({-15, 0}, {-60, 0}, 4) : Steps({0, 15}, {0, 40}, 4));
    ui.Step(30);
    EXPECT_EQ(calls, 2);
    ScrollRectBase* survivor = destroyInner ? screen.outer.scroll : screen.inner;
    // The two cases get here differently. When the pager goes, the router lives on and enables the
    // list at the release; when the list's object goes, the router goes with it, so the pager has
    // to be enabled as the router is torn down.
    EXPECT_TRUE(survivor->Enabled()) << "the survivor is left enabled";
    EXPECT_FALSE(survivor->bDragging()) << "and was never begun";
  }
}

TEST(MainUIScrollRectInsideCtrlTest, AClickReachesEventOnClick) {
  UiHarness ui;
  ListInPager screen(ui);
  int clicks = 0;
  screen.router->Event_OnClick = [&] { ++clicks; };
  ui.Tap(PRESS);
  EXPECT_EQ(clicks, 1);
}

// Plain views: an outer one and an inner one beside a ScrollRectEx.
struct PlainNest {
  ScrollRect* outer = nullptr;
  ScrollRect* inner = nullptr;
  ScrollRectEx* router = nullptr;
};

// isHorizontal false: a horizontal strip inside a vertical list; true: a vertical list inside
// a horizontal strip.
PlainNest AddPlainNest(UiHarness& ui, bool isHorizontal) {
  ui.Events().pixelDragThreshold = 0;
  RectTransform& frame = ui.AddRect("Frame", FRAME);
  PlainNest nest;
  if (isHorizontal) {
    nest.outer = &AddHorizontalList(ui, "Strip", frame, 1200);
    // The inner view fills its parent, so it needs a cell of the frame's size; placed straight in
    // the content it would stretch across all 1200 pixels.
    RectTransform& cell = ui.AddRect("Cell", {0, 0, 300, 200}, nest.outer->content.Get());
    nest.inner = &AddVerticalList<ScrollRect>(ui, "List", cell, 800);
  } else {
    nest.outer = &AddVerticalList<ScrollRect>(ui, "List", frame, 800);
    RectTransform& cell = ui.AddRect("Cell", {0, 0, 300, 200}, nest.outer->content.Get());
    // Pinned to the top left because the list starts at its top. A cell at the bottom of the 800
    // high content would lie 600 pixels lower, outside the 200 high frame and away from PRESS.
    cell.SetAnchorMin({0, 1});
    cell.SetAnchorMax({0, 1});
    cell.SetPivot({0, 1});
    cell.SetAnchoredPosition({0, 0});
    nest.inner = &AddHorizontalList(ui, "Strip", cell, 1200);
  }
  nest.router = nest.inner->GetSceneObject()->AddComponent<ScrollRectEx>();
  nest.router->Init(nest.outer);
  // True means that the outer view is the horizontal one, the nesting in which
  // MainUIScrollRectInsideCtrl has thisIsUpAndDown true.
  nest.router->isHorizontal = isHorizontal;
  ui.Step();
  return nest;
}

// Both directions are tried in both nestings, so a router that ignored isHorizontal would fail in
// one of them. The tie at 45 degrees again counts as vertical.
TEST(ScrollRectExTest, EachStepGoesToTheViewOfItsDirectionInBothNestings) {
  struct Case {
    const char* name;
    bool isHorizontal;
    Vector2 first, each;
    bool outerMoves;
  };
  const Case cases[] = {
      {"strip in a list: sideways scrolls the strip", false, {-12, 0}, {-40, 0}, false},
      {"strip in a list: vertical scrolls the list", false, {0, 12}, {0, 40}, true},
      {"strip in a list: exactly 45 degrees scrolls the list", false, {10, 10}, {0, 40}, true},
      {"list in a strip: sideways scrolls the strip", true, {-12, 0}, {-40, 0}, true},
      {"list in a strip: vertical scrolls the list", true, {0, 12}, {0, 40}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiHarness ui;
    PlainNest nest = AddPlainNest(ui, c.isHorizontal);
    const Vector2 outerAt = nest.outer->content->AnchoredPosition(), innerAt = nest.inner->content->AnchoredPosition();
    // The pointer is driven by hand so that the enabled flags can be read while it is still down;
    // after the release both views are enabled and no longer show which one took the steps.
    ui.Down(0, PRESS);
    for (Vector2 p : Steps(c.first, c.each, 4)) ui.Move(0, p);
    EXPECT_EQ(nest.outer->content->AnchoredPosition() != outerAt, c.outerMoves);
    // The inner view hears the engine's first step before the router (it sits beside it), so
    // only a step it takes is sure to move it.
    if (!c.outerMoves) {
      EXPECT_NE(nest.inner->content->AnchoredPosition(), innerAt);
    }
    EXPECT_EQ(nest.outer->Enabled(), c.outerMoves) << "the step's view is the enabled one";
    // Released at the last point reached, so letting go adds no movement of its own.
    ui.Up(0, Steps(c.first, c.each, 4).back());
    EXPECT_TRUE(nest.outer->Enabled());
    EXPECT_TRUE(nest.inner->Enabled());
    EXPECT_FALSE(nest.outer->IsDragging());
  }
}

// Two parts on one nest. With no outer view, a vertical gesture that the list would normally take
// must move nothing. With it back, a sideways gesture goes to the strip and turns the list off,
// and disabling the router must undo that without waiting for the release.
TEST(ScrollRectExTest, NothingHappensWithoutAnOuterViewAndADisabledRouterRestoresBoth) {
  UiHarness ui;
  PlainNest nest = AddPlainNest(ui, false);
  nest.router->anotherScrollRect = nullptr;
  const Vector2 outerAt = nest.outer->content->AnchoredPosition();
  Gesture(ui, PRESS, Steps({0, 12}, {0, 40}, 4));
  EXPECT_EQ(nest.outer->content->AnchoredPosition(), outerAt);
  EXPECT_TRUE(nest.inner->Enabled());

  nest.router->Init(nest.outer);
  ui.Down(0, PRESS);
  ui.Move(0, PRESS + Vector2{-12, 0});
  ui.Move(0, PRESS + Vector2{-60, 0});
  EXPECT_FALSE(nest.outer->Enabled());
  nest.router->SetEnabled(false);
  EXPECT_TRUE(nest.outer->Enabled());
  EXPECT_FALSE(nest.outer->IsDragging());
  ui.Up(0, PRESS + Vector2{-60, 0});
}

}  // namespace
