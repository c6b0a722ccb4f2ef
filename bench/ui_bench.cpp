// UI toolkit hot paths. A fling through a 10,000-item loop list, one frame per iteration,
// beside the same frame over static lists: one holding as many items as the loop list keeps
// alive (the loop list's own cost is the difference) and one holding all 10,000 items (what
// the loop list saves).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/object_template.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/layout.h"
#include "framework/ui/loop_list/loop_list_test_util.h"

namespace {

using engine::testing::UiHarness;
using loop_list_testing::BuildLoopList;
using loop_list_testing::Items;
using loop_list_testing::ListOptions;

constexpr int DATA_COUNT = 10000;
constexpr float FLING_SPEED = 2400;  // canvas units per second: 40 a frame at 60 fps

ListOptions FlingOptions() {
  ListOptions options;
  options.view = {50, 50, 300, 600};
  options.cellSize = {300, 50};
  options.spacing = {0, 5};
  options.movement = engine::ui::ScrollRect::MovementType::Elastic;
  options.inertia = true;
  return options;
}

// Seconds per frame (the report prints it with its unit, "182us").
benchmark::Counter FrameTime(const benchmark::State& state) {
  return benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Keeps the fling going, turning back at either end of the content.
void Fling(engine::ui::ScrollRect& scroll, float& direction) {
  const float position = scroll.VerticalNormalizedPosition();
  if (direction > 0 && position <= 0.0001f && scroll.content->SizeDelta().y > 55.0f * (DATA_COUNT - 1)) direction = -1;
  if (direction < 0 && position >= 0.9999f) direction = 1;
  scroll.SetVelocity({0, FLING_SPEED * direction});
}

void BM_LoopListFling(benchmark::State& state) {
  UiHarness ui;
  auto list = BuildLoopList(ui, FlingOptions());
  list.views->InitData(Items(DATA_COUNT));
  ui.Step(10);
  float direction = 1;
  double live = 0;
  for (auto _ : state) {
    Fling(*list.scroll, direction);
    ui.Step();
    live += list.views->ActiveItemCount();
  }
  state.counters["frame_time"] = FrameTime(state);
  state.counters["live_items"] = live / static_cast<double>(state.iterations());
  state.counters["items_created"] = list.views->ItemCount();
}
BENCHMARK(BM_LoopListFling)->Unit(benchmark::kMicrosecond);

// The same scroll view with `count` plain items laid out once, flung the same way.
void StaticListFrame(benchmark::State& state, int count) {
  UiHarness ui;
  auto list = BuildLoopList(ui, FlingOptions());
  list.views->SetEnabled(false);
  for (int i = 0; i < count; ++i) {
    auto clone = engine::Instantiate(*list.itemTemplate, list.content);
    (*clone)->SetActive(true);
  }
  engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*list.content);
  list.views->contentGridLayout->SetEnabled(false);
  list.views->contentSizeFitter->SetEnabled(false);
  ui.Step(2);
  float direction = 1;
  for (auto _ : state) {
    Fling(*list.scroll, direction);
    ui.Step();
  }
  state.counters["frame_time"] = FrameTime(state);
  state.counters["live_items"] = count;
}

// As many items as the loop list keeps alive while it flings.
void BM_StaticListLiveItems(benchmark::State& state) { StaticListFrame(state, 12); }
BENCHMARK(BM_StaticListLiveItems)->Unit(benchmark::kMicrosecond);

void BM_StaticListAllItems(benchmark::State& state) { StaticListFrame(state, DATA_COUNT); }
BENCHMARK(BM_StaticListAllItems)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
