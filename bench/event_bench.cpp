// EventDispatcher::DispatchEvent of one event to 1, 10 and 100 listeners, beside a plain loop
// over std::function of the same count doing the same work: the difference is the bus's own
// cost (name lookup, chain sharing, liveness checks, exception guard).

#include <benchmark/benchmark.h>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/event_dispatcher.h"

namespace {

const std::string EVENT = "BENCH_EVENT";
int64_t g_sum = 0;

void Listener(const std::any& arg) { g_sum += *std::any_cast<int>(&arg); }

void PerListener(benchmark::State& state) {
  double calls = static_cast<double>(state.iterations()) * static_cast<double>(state.range(0));
  state.SetItemsProcessed(static_cast<int64_t>(calls));
  state.counters["ns_per_listener"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DispatchEvent(benchmark::State& state) {
  EventDispatcher& bus = EventDispatcher::instance();
  bus.ClearEvents(EVENT);
  static int targets[100];
  for (int i = 0; i < state.range(0); ++i)
    bus.Regist(EVENT, EventHandler::Keyed(&targets[i], 0, Listener));
  const std::any arg = 1;
  for (auto _ : state) {
    bus.DispatchEvent(EVENT, arg);
    benchmark::DoNotOptimize(g_sum);
  }
  bus.ClearEvents(EVENT);
  PerListener(state);
}
BENCHMARK(BM_DispatchEvent)->Arg(1)->Arg(10)->Arg(100);

void BM_PlainFunctionLoop(benchmark::State& state) {
  std::vector<std::function<void(const std::any&)>> listeners(static_cast<size_t>(state.range(0)), Listener);
  const std::any arg = 1;
  for (auto _ : state) {
    for (const auto& listener : listeners) listener(arg);
    benchmark::DoNotOptimize(g_sum);
  }
  PerListener(state);
}
BENCHMARK(BM_PlainFunctionLoop)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
