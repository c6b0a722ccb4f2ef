// The UI toolkit's hot paths, each beside its peer in the same run.
//
// Loop list: a fling through a 10,000-item loop list, one frame per iteration, beside the same
// frame over static lists: one holding as many items as the loop list keeps alive (the loop
// list's own cost is the difference) and one holding all 10,000 items (what the loop list
// saves).
//
// Drag and drop: one move of the dragging finger over a 20x20 grid of drop slots (routing, the
// raycast the drop needs, the element's move, one fixed-dt frame), beside the event system's
// plain raycast of the same points over the same grid.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/object_template.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/layout.h"
#include "framework/ui/loop_list/loop_list_test_util.h"
#include "framework/ui/widgets/drag.h"

// --- Loop list: a fling through 10,000 items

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

// --- Drag and drop: a lifted element dragged over a 20x20 grid of drop slots

namespace drag_bench {

// The wall time per iteration, in milliseconds, as its own column.
void ReportMsPerEvent(benchmark::State& state, double seconds) {
  state.counters["ms_per_event"] = benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
}

constexpr int GRID = 20;
constexpr float CELL = 32;

struct DropGrid {
  engine::testing::UiHarness ui;
  Drag* drag = nullptr;
  std::vector<engine::Vector2> points;

  DropGrid() {
    engine::ui::RectTransform& top = ui.AddRect("Top", {0, 0, 1280, 720});
    for (int row = 0; row < GRID; ++row)
      for (int column = 0; column < GRID; ++column)
        ui.AddImage("Slot", {20 + CELL * column, 20 + CELL * row, CELL - 2, CELL - 2});
    drag = ui.AddImage("Item", {700, 300, 60, 60}).GetSceneObject()->AddComponent<Drag>();
    drag->OnInit(&top);
    top.SetAsLastSibling();
    for (int row = 0; row < GRID; ++row)
      for (int column = 0; column < GRID; ++column)
        points.push_back({20 + CELL * column + CELL / 2, 20 + CELL * (row % 2 ? GRID - 1 - column : column) + CELL / 2});
  }
};

}  // namespace drag_bench

// One injected move of the dragging finger per iteration: routing, the raycast under the
// lifted element and the element's move, in one fixed-dt frame.
static void BM_DragOverDropGrid(benchmark::State& state) {
  drag_bench::DropGrid grid;
  grid.ui.Down(0, {730, 330});
  grid.ui.Move(0, grid.points[0]);
  size_t next = 1;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    grid.ui.Move(0, grid.points[next]);
    next = (next + 1) % grid.points.size();
  }
  drag_bench::ReportMsPerEvent(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  grid.ui.Up(0, grid.points[next]);
}
BENCHMARK(BM_DragOverDropGrid);

// The peer: the event system's raycast of the same points over the same grid, nothing else.
static void BM_DropGridRaycastOnly(benchmark::State& state) {
  drag_bench::DropGrid grid;
  grid.ui.Step();
  engine::ui::PointerEventData data;
  std::vector<engine::ui::RaycastResult> hits;
  size_t next = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    data.position = grid.ui.ToScreen(grid.points[next]);
    grid.ui.Events().RaycastAll(data, hits);
    benchmark::DoNotOptimize(hits.data());
    next = (next + 1) % grid.points.size();
  }
  drag_bench::ReportMsPerEvent(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_DropGridRaycastOnly);

BENCHMARK_MAIN();
