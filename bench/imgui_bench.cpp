// The console GUI's frame cost with a long log: every frame copies the whole text and
// checks it against last frame's; only an appended tail is wrapped. Timed beside wrapping
// the whole text afresh (what the frame would cost without the cache) and beside the
// bounds it cannot beat: one copy of the text, and one byte scan.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/imgui/gui_context.h"

namespace {

std::string MakeLog(size_t bytes) {
  std::string log;
  for (int i = 0; log.size() < bytes; ++i) {
    log += "[net] frame " + std::to_string(i) + " decoded, session " + std::to_string(i * 7) +
           " answered with 3 fields and 2 callbacks called 资源更新完成\n";
  }
  return log;
}

// appendEachFrame: a new message arrives every frame, as while the game logs busily.
void ConsoleFrames(benchmark::State& state, bool appendEachFrame) {
  const std::string base = MakeLog(static_cast<size_t>(state.range(0)));
  std::string log = base;
  engine::InputSystem input;
  engine::GUIContext gui(input);
  engine::GUIStyle style;
  style.wordWrap = true;
  style.fontSize = 25;
  const engine::Rect area{0, 0, 1280, 648};
  engine::Vector2 scroll{0, 1e9f};
  const auto frame = [&] {
    input.BeginFrame();
    gui.BeginFrame();
    gui.BeginArea(area);
    gui.Box(engine::Rect{0, 0, area.width, area.height}, "");
    gui.EndArea();
    gui.BeginArea(area);
    scroll = gui.BeginScrollView(scroll);
    gui.Label(log, style);
    gui.EndScrollView();
    benchmark::DoNotOptimize(gui.Button("clear", engine::LayoutOptions::Height(80)));
    gui.EndArea();
    gui.EndFrame();
    benchmark::DoNotOptimize(gui.GetDrawList().data());
  };
  frame();
  for (auto _ : state) {
    if (appendEachFrame) {
      // Keep the log near its nominal size: shrinking it costs one full wrap, off the clock.
      if (log.size() > base.size() + (16 << 10)) {
        state.PauseTiming();
        log = base;
        frame();
        state.ResumeTiming();
      }
      log += "[timer] event 12 fired on the pool, 3 listeners\n";
    }
    frame();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ConsoleFrame(benchmark::State& state) { ConsoleFrames(state, false); }
void BM_ConsoleFrameAppending(benchmark::State& state) { ConsoleFrames(state, true); }

void BM_WrapOnly(benchmark::State& state) {
  const std::string log = MakeLog(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto layout = engine::LayoutText(log, 25, true, 1280, engine::DefaultTextMeasurer());
    benchmark::DoNotOptimize(layout.lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_PeerCopyText(benchmark::State& state) {
  const std::string log = MakeLog(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::string copy = log;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_PeerCountLines(benchmark::State& state) {
  const std::string log = MakeLog(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::count(log.begin(), log.end(), '\n'));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

constexpr int64_t SIZE_SMALL = 16 << 10;
constexpr int64_t SIZE_LARGE = 1 << 20;

}  // namespace

BENCHMARK(BM_ConsoleFrame)->Arg(SIZE_SMALL)->Arg(SIZE_LARGE);
BENCHMARK(BM_ConsoleFrameAppending)->Arg(SIZE_SMALL)->Arg(SIZE_LARGE);
BENCHMARK(BM_WrapOnly)->Arg(SIZE_SMALL)->Arg(SIZE_LARGE);
BENCHMARK(BM_PeerCopyText)->Arg(SIZE_SMALL)->Arg(SIZE_LARGE);
BENCHMARK(BM_PeerCountLines)->Arg(SIZE_SMALL)->Arg(SIZE_LARGE);
BENCHMARK_MAIN();
