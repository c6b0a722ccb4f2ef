// Engine::Step with 10,000 behaviours that override Update, beside a plain loop of virtual
// Update calls over the same objects: the difference is the frame loop's own cost.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace bench {
// Outside an anonymous namespace and not inlined, so the peer loop really makes a virtual call
// (a type the compiler can see whole would be devirtualised and inlined).
struct Spinner : engine::Behaviour {
  float angle = 0;
  [[gnu::noinline]] void Update() override { angle += 0.5f; }
};
}  // namespace bench

namespace {

using bench::Spinner;
constexpr int BEHAVIOUR_COUNT = 10000;

// One world for both benchmarks, so both walk the same objects in the same memory.
const std::vector<Spinner*>& World() {
  static const std::vector<Spinner*> spinners = [] {
    engine::Engine::Reset();
    for (int i = 0; i < BEHAVIOUR_COUNT; ++i) engine::SceneObject::Create("Spinner")->AddComponent<Spinner>();
    engine::Engine::Step(0.02);  // Start, and the loop drops the phases Spinner does not use
    return engine::FindObjectsOfType<Spinner>();
  }();
  return spinners;
}

void PerUpdate(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * BEHAVIOUR_COUNT);
  state.counters["ns_per_update"] = benchmark::Counter(static_cast<double>(state.iterations()) * BEHAVIOUR_COUNT,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineStep(benchmark::State& state) {
  World();
  for (auto _ : state) engine::Engine::Step(0.02);
  PerUpdate(state);
}
BENCHMARK(BM_EngineStep);

void BM_PlainVirtualLoop(benchmark::State& state) {
  const std::vector<Spinner*>& spinners = World();
  for (auto _ : state) {
    for (Spinner* s : spinners) s->Update();
    benchmark::ClobberMemory();
  }
  PerUpdate(state);
}
BENCHMARK(BM_PlainVirtualLoop);

}  // namespace

BENCHMARK_MAIN();
