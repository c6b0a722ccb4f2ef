// The UI toolkit's hot paths, each beside its peer in the same run.
//
// Drag and drop: one move of the dragging finger over a 20x20 grid of drop slots (routing, the
// raycast the drop needs, the element's move, one fixed-dt frame), beside the event system's
// plain raycast of the same points over the same grid.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/testing/ui_harness.h"
#include "framework/ui/widgets/drag.h"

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
