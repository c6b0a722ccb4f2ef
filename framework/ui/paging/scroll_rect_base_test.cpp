// Page mode: the page a drag ends on, the snap and its finish callback, SetPage, and the
// degenerate grids.

#include "framework/ui/paging/scroll_rect_base.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "framework/ui/paging/paging_test_util.h"

namespace {

using namespace paging_test;

// PRESS is the centre of FRAME (100 + 300 / 2, 200 + 200 / 2), so every gesture starts on the
// pager even when it ends off it: 401 px to the left stops at x = -151.
constexpr engine::ui::Rect FRAME{100, 200, 300, 200};
constexpr Vector2 PRESS{250, 300};

// Drags begin at the press itself, so distances below are measured from the press.
void NoDragThreshold(UiHarness& ui) { ui.Events().pixelDragThreshold = 0; }

std::vector<Vector2> Xs(const std::vector<float>& xs) {
  std::vector<Vector2> points;
  for (float x : xs) points.push_back({PRESS.x + x, PRESS.y});
  return points;
}

TEST(ScrollRectBaseTest, SetPageGridLaysPagesSideBySideOneViewWide) {
  UiHarness ui;
  Pager pager = AddPagerView(ui, "Pager", FRAME, 3);
  ui.Step();
  ScrollRectBase& scroll = *pager.scroll;
  scroll.SetPageGrid(*pager.content, 3);
  EXPECT_TRUE(scroll.UsePage);
  EXPECT_EQ(scroll.Page_PerOne, 300) << "the rect's width, though its size delta is 0";
  // AllWidth is the distance the content can travel, not its full width: three pages of 300 leave
  // 300 * (3 - 1) = 600. That same 600 is the size delta that widens the content to 900.
  EXPECT_EQ(scroll.AllWidth, 600);
  EXPECT_EQ(pager.content->SizeDelta(), (Vector2{600, 0}));
  for (int i = 0; i < 3; ++i) {
    // Positions count from the middle of the 900 px content, giving -300, 0 and 300. A size delta
    // of -600 makes a page stretched over those 900 px come out 300 wide.
    EXPECT_EQ(pager.pages[i]->AnchoredPosition(), (Vector2{300.0f * i - 300, 0})) << i;
    EXPECT_EQ(pager.pages[i]->SizeDelta(), (Vector2{-600, 0})) << i;
  }
  // Right after the grid it snaps towards page 0 and reports the end of that snap.
  EXPECT_FALSE(scroll.bSendFinish());
  ASSERT_TRUE(SettlePage(ui, scroll));
  EXPECT_EQ(scroll.HorizontalNormalizedPosition(), 0);
  for (int i = 0; i < 3; ++i) {
    const engine::ui::Rect page = ui.CanvasRect(*pager.pages[i]);
    EXPECT_NEAR(page.x, 100 + 300.0f * i, 1e-3) << i;
    EXPECT_NEAR(page.width, 300, 1e-3) << i;
  }
}

struct PageTurnCase {
  const char* name;
  int startPage;
  std::vector<float> xs;  // pointer x after each move, relative to the press
  int expectedPage;
};

// A drag turns the page when its total distance passes 400 px or its last step passes 20 px, and
// both limits are exclusive. The way it turns follows the total distance, not the last step: moves
// to 300 and then 275 end with a step of -25, yet the drag is still 275 px to the right, so it
// goes back to page 0.
TEST(ScrollRectBaseTest, ADragEndsOnThePageItsDistanceOrLastStepChooses) {
  // The first row isolates the distance rule, as its last step is only 5 px (-396 to -401). The
  // third isolates the step rule: 50 px in all, with a last step of 21.
  const PageTurnCase cases[] = {
      {"401 px left turns to the next page", 1, {-100, -200, -300, -396, -401}, 2},
      {"400 px left with a last step of 20 stays", 1, {-100, -200, -300, -380, -400}, 1},
      {"50 px with a last step of 21 turns", 1, {-29, -50}, 2},
      {"a last step of exactly 20 stays", 1, {-10, -30}, 1},
      {"401 px right turns back", 1, {100, 200, 300, 401}, 0},
      {"a flick ending leftwards after moving right turns back", 1, {100, 200, 300, 275}, 0},
      {"a flick ending rightwards after moving left turns on", 1, {-100, -200, -300, -275}, 2},
      {"the last page stays the last", 2, {-200, -401}, 2},
      {"the first page stays the first", 0, {200, 401}, 0},
  };
  for (const PageTurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiHarness ui;
    NoDragThreshold(ui);
    ScrollRectBase& scroll = *AddPager(ui, "Pager", FRAME, 3).scroll;
    scroll.SetPage(c.startPage, false);
    ui.Step();
    std::vector<int> told;
    // Attached after SetPage, because SetPage tells this callback too and its call would end up in
    // the list.
    scroll.SetEndDragItem([&](int page) { told.push_back(page); });
    Gesture(ui, PRESS, Xs(c.xs));
    EXPECT_EQ(scroll.currentPage, c.expectedPage);
    EXPECT_EQ(told, std::vector<int>{c.expectedPage}) << "told at the end of every paged drag";
    EXPECT_FALSE(scroll.bDragging());
    EXPECT_EQ(scroll.speed, 0);
    EXPECT_EQ(scroll.BeginDragPos, 0);
    EXPECT_EQ(scroll.EndDragPos, 0);
    ASSERT_TRUE(SettlePage(ui, scroll));
    // Three pages sit at normalized positions 0, 0.5 and 1, which is page / (3 - 1).
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), c.expectedPage * 0.5f, 1e-5);
    EXPECT_EQ(scroll.Velocity(), (Vector2{0, 0})) << "the snap leaves no inertia behind";
  }
}

TEST(ScrollRectBaseTest, TheSnapFinishesOnceExactlyOnThePageAndRepeatsTheLastFinishCallback) {
  UiHarness ui;
  NoDragThreshold(ui);
  ScrollRectBase& scroll = *AddPager(ui, "Pager", FRAME, 3).scroll;
  int finished = 0;
  scroll.SetPage(1, true, [&] { ++finished; });
  int frames = 0;
  // The cap of 240 frames turns a snap that never ends into a failed assertion below instead of an
  // endless loop.
  while (!scroll.bSendFinish() && frames < 240) {
    ui.Step();
    ++frames;
    EXPECT_EQ(scroll.Velocity(), (Vector2{0, 0}));
    const float position = scroll.HorizontalNormalizedPosition();
    EXPECT_TRUE(std::isfinite(position));
    EXPECT_LE(position, 0.5f + 1e-6f) << "glides without overshooting";
  }
  ASSERT_TRUE(scroll.bSendFinish());
  EXPECT_GT(frames, 5) << "glides rather than jumps";
  EXPECT_TRUE(scroll.bUpdateEnd);
  EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.5f, 1e-6);
  EXPECT_EQ(finished, 1);
  ui.Step(30);
  EXPECT_EQ(finished, 1) << "once per snap";

  // A later paged drag ends with another snap, which calls the last finish callback again.
  Gesture(ui, PRESS, Xs({-100, -250, -420}));
  // 420 px to the left is over the limit, so page 1 turns to 2. The drag brings no finish callback
  // of its own; the one given to SetPage above is still stored.
  EXPECT_EQ(scroll.currentPage, 2);
  ASSERT_TRUE(SettlePage(ui, scroll));
  EXPECT_EQ(finished, 2);
}

TEST(ScrollRectBaseTest, SetPageWritesItsStateBeforeTellingAndClampsItsPage) {
  UiHarness ui;
  Pager pager = AddPager(ui, "Pager", FRAME, 3);
  ScrollRectBase& scroll = *pager.scroll;
  std::vector<int> dragPage, endDragItem;
  bool stateSeenInCallback = false;
  // Runs inside SetPage and compares the pager's fields with the page it was handed. The position
  // can match only because the call below is not animated; during a glide it would still be on its
  // way.
  scroll.SetDragPageEvent([&](int page) {
    dragPage.push_back(page);
    stateSeenInCallback = scroll.currentPage == page && scroll.scrollendpos == scroll.PagePosition(page) &&
                          static_cast<bool>(scroll.mPageAniFinish) &&
                          std::fabs(scroll.HorizontalNormalizedPosition() - scroll.PagePosition(page)) < 1e-5f;
  });
  scroll.SetEndDragItem([&](int page) { endDragItem.push_back(page); });

  scroll.SetPage(2, false, [] {});
  EXPECT_TRUE(stateSeenInCallback) << "page, target, callback and position are set before DragPage";
  EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 1, 1e-5) << "without animation it jumps at once";

  scroll.SetPage(99, true);
  EXPECT_EQ(dragPage, (std::vector<int>{2})) << "99 clamps to the current last page: nothing happens";
  // -3 clamps to 0, which differs from page 2, so this call goes through and both callbacks hear
  // the clamped page, not -3.
  scroll.SetPage(-3, true);
  EXPECT_EQ(scroll.currentPage, 0);
  EXPECT_EQ(dragPage, (std::vector<int>{2, 0}));
  EXPECT_EQ(endDragItem, (std::vector<int>{2, 0}));

  // GetNextPage only steps by one, down for true and up for false, and does not clamp: -1 and 3
  // lie outside a three-page grid.
  EXPECT_EQ(ScrollRectBase::GetNextPage(0, true), -1);
  EXPECT_EQ(ScrollRectBase::GetNextPage(2, false), 3);
}

// SetPage to the page already shown tells nobody and keeps nothing. The drag afterwards proves the
// latter, since its snap would call a stored callback at the end.
TEST(ScrollRectBaseTest, SetPageToTheCurrentPageDoesNotEvenStoreItsCallback) {
  UiHarness ui;
  NoDragThreshold(ui);
  ScrollRectBase& scroll = *AddPager(ui, "Pager", FRAME, 3).scroll;
  int told = 0, finished = 0;
  scroll.SetDragPageEvent([&](int) { ++told; });
  scroll.SetEndDragItem([&](int) { ++told; });
  scroll.SetPage(0, true, [&] { ++finished; });
  EXPECT_EQ(told, 0);
  EXPECT_FALSE(scroll.mPageAniFinish);
  Gesture(ui, PRESS, Xs({-200, -450}));
  ASSERT_TRUE(SettlePage(ui, scroll));
  EXPECT_EQ(finished, 0);
}

TEST(ScrollRectBaseTest, AFinishCallbackMayChainTheNextPage) {
  UiHarness ui;
  ScrollRectBase& scroll = *AddPager(ui, "Pager", FRAME, 3).scroll;
  std::vector<int> finishedOn;
  // The inner SetPage stores a new callback while the first one is still running, and the snap it
  // starts has to finish in its own right. The 240 frames below cover both glides.
  scroll.SetPage(1, true, [&] {
    finishedOn.push_back(scroll.currentPage);
    scroll.SetPage(2, true, [&] { finishedOn.push_back(scroll.currentPage); });
  });
  ui.Step(240);
  EXPECT_EQ(finishedOn, (std::vector<int>{1, 2}));
  EXPECT_TRUE(scroll.bSendFinish());
  EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 1, 1e-6);
}

// One page leaves nothing to travel, 300 * (1 - 1) = 0, and page / (count - 1) would be 0 / 0.
// With no pages the same sum would give -300, yet AllWidth is expected to be 0.
TEST(ScrollRectBaseTest, FewerThanTwoPagesRestAtZeroWithoutDividingByZero) {
  for (int count : {1, 0}) {
    SCOPED_TRACE(count);
    UiHarness ui;
    NoDragThreshold(ui);
    Pager pager = AddPager(ui, "Pager", FRAME, count);
    ScrollRectBase& scroll = *pager.scroll;
    EXPECT_EQ(scroll.AllWidth, 0);
    EXPECT_EQ(scroll.scrollendpos, 0);
    EXPECT_TRUE(scroll.bSendFinish()) << "nothing to glide to";
    std::vector<int> told;
    scroll.SetEndDragItem([&](int page) { told.push_back(page); });
    Gesture(ui, PRESS, Xs({-200, -500}));
    EXPECT_EQ(told, std::vector<int>{0});
    ASSERT_TRUE(SettlePage(ui, scroll));
    EXPECT_EQ(scroll.scrollendpos, 0);
    EXPECT_EQ(scroll.HorizontalNormalizedPosition(), 0);
    EXPECT_TRUE(std::isfinite(pager.content->AnchoredPosition().x));
    scroll.SetPage(1, true, [] {});
    EXPECT_EQ(scroll.currentPage, 0);
    EXPECT_FALSE(scroll.mPageAniFinish);
  }
}

TEST(ScrollRectBaseTest, AVerticalPagerWarnsOnceAndNeverFinishes) {
  UiHarness ui;
  // AddPagerView leaves the grid to the test, so the axis and Page_PerOne can be set before
  // SetPageGrid runs.
  Pager pager = AddPagerView(ui, "Pager", FRAME, 3);
  pager.scroll->horizontal = false;
  pager.scroll->vertical = true;
  pager.scroll->Page_PerOne = 300;
  ui.Step();
  LogCapture log;
  pager.scroll->SetPageGrid(*pager.content, 3);
  EXPECT_EQ(pager.scroll->Page_PerOne, 300) << "kept as set";
  EXPECT_EQ(log.warnings.size(), 1u);
  int finished = 0;
  pager.scroll->SetPage(1, true, [&] { ++finished; });
  ui.Step(120);
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(pager.scroll->bSendFinish());
  EXPECT_EQ(log.warnings.size(), 1u);
}

TEST(ScrollRectBaseTest, UseDragOffIgnoresTheEnginesDragsAndPropertiesClearTheirFlags) {
  UiHarness ui;
  NoDragThreshold(ui);
  Pager pager = AddPager(ui, "Pager", FRAME, 3);
  ScrollRectBase& scroll = *pager.scroll;
  int told = 0;
  scroll.SetEndDragItem([&](int) { ++told; });
  scroll.SetDragEvent([&](engine::ui::PointerEventData&) { ++told; });
  scroll.SetUseDrag(false);
  const Vector2 before = pager.content->AnchoredPosition();
  Gesture(ui, PRESS, Xs({-200, -450}));
  EXPECT_EQ(told, 0);
  EXPECT_EQ(pager.content->AnchoredPosition(), before);
  EXPECT_EQ(scroll.currentPage, 0);

  // Sets the field directly to imitate a drag in progress; switching dragging off has to end it.
  scroll._dragging = true;
  scroll.SetUseDrag(false);
  EXPECT_FALSE(scroll.bDragging());
  // Both flags are set to true, yet bSendFinish reads false afterwards while bDragging holds. The
  // checks run after both calls, so they do not tell which setter clears it.
  scroll.SetbSendFinish(true);
  scroll.SetbDragging(true);
  EXPECT_FALSE(scroll.bSendFinish());
  EXPECT_TRUE(scroll.bDragging());
}

// Each callback destroys the pager's own object; the view stops cleanly and the frame loop
// goes on (run under AddressSanitizer too).
TEST(ScrollRectBaseTest, ACallbackMayDestroyThePager) {
  enum class Where { DragPage, EndDragItemAfterSetPage, EndDragItemAfterDrag, Drag, Finish };
  for (Where where : {Where::DragPage, Where::EndDragItemAfterSetPage, Where::EndDragItemAfterDrag, Where::Drag, Where::Finish}) {
    SCOPED_TRACE(static_cast<int>(where));
    UiHarness ui;
    NoDragThreshold(ui);
    ScrollRectBase* scroll = AddPager(ui, "Pager", FRAME, 3).scroll;
    // The Ref reads null once the object is destroyed, so it can be checked at the end, when the
    // raw pointer may no longer be used.
    const engine::Ref<ScrollRectBase> ref(scroll);
    const auto destroy = [scroll] { engine::DestroyImmediate(scroll->GetSceneObject()); };
    int calls = 0;
    switch (where) {
      case Where::DragPage:
        scroll->SetDragPageEvent([&](int) { ++calls, destroy(); });
        // Counts as well, so a SetPage that went on after DragPage destroyed the pager would raise
        // calls to 2.
        scroll->SetEndDragItem([&](int) { ++calls; });
        scroll->SetPage(1, true);
        break;
      case Where::EndDragItemAfterSetPage:
        scroll->SetEndDragItem([&](int) { ++calls, destroy(); });
        scroll->SetPage(2, false);
        break;
      case Where::EndDragItemAfterDrag:
        scroll->SetEndDragItem([&](int) { ++calls, destroy(); });
        Gesture(ui, PRESS, Xs({-200, -450}));
        break;
      case Where::Drag:
        scroll->SetDragEvent([&](engine::ui::PointerEventData&) { ++calls, destroy(); });
        Gesture(ui, PRESS, Xs({-200, -450}));
        break;
      case Where::Finish:
        scroll->SetPage(1, true, [&] { ++calls, destroy(); });
        ui.Step(120);
        break;
    }
    ui.Step(5);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(calls, 1) << "nothing reaches a destroyed pager";
  }
}

}  // namespace
