// Nested drag routing: one sideways step of a finger that began on a vertical list inside a
// horizontal pager, routed by MainUIScrollRectInsideCtrl to the pager (routing, the pager's
// drag and page bookkeeping, one fixed-dt frame), beside the same step on the same pager with
// no list and no router in between.

#include <benchmark/benchmark.h>

#include "engine/ui/image.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/paging_test_util.h"

namespace {

using paging_test::UiHarness;
using paging_test::Vector2;

constexpr engine::ui::Rect FRAME{100, 200, 300, 200};
constexpr Vector2 PRESS{250, 300};

struct PagerScreen {
  UiHarness ui;
  explicit PagerScreen(bool nested) {
    paging_test::Pager pager = paging_test::AddPager(ui, "Pager", FRAME, 3);
    if (!nested) return;
    engine::ui::Image& list = ui.AddImage("List", {0, 0, 300, 200}, pager.pages[0]);
    paging_test::Stretch(*list.GetRectTransform());
    auto* inner = list.GetSceneObject()->AddComponent<ScrollRectBase>();
    inner->horizontal = false;
    inner->content = &ui.AddRect("Rows", {0, 0, 300, 800}, list.GetRectTransform());
    list.GetSceneObject()->AddComponent<MainUIScrollRectInsideCtrl>()->anotherScrollRect = pager.scroll;
    ui.Step();
  }
};

// One finger held sideways on the screen, moved 40 px back and forth: one step per iteration.
void DragSideways(benchmark::State& state, bool nested) {
  PagerScreen screen(nested);
  screen.ui.Down(0, PRESS);
  screen.ui.Move(0, PRESS + Vector2{-20, 0});
  float x = -20;
  for (auto _ : state) {
    x = x < 0 ? 20.0f : -20.0f;
    screen.ui.Move(0, PRESS + Vector2{x, 0});
  }
  screen.ui.Up(0, PRESS + Vector2{x, 0});
}

}  // namespace

static void BM_RoutedSidewaysStep(benchmark::State& state) { DragSideways(state, true); }
BENCHMARK(BM_RoutedSidewaysStep);

// The peer: the same step straight on the pager.
static void BM_DirectSidewaysStep(benchmark::State& state) { DragSideways(state, false); }
BENCHMARK(BM_DirectSidewaysStep);

BENCHMARK_MAIN();
