// By-name access, the path a tween clip takes every frame for every animated float: a
// FloatAccessor resolved once, beside a direct member write, a hand-written std::function
// setter (what a bridge without reflection would hold) and a full by-name SetMember. Also the
// composite formatter beside snprintf, and instantiating a template beside building the same
// tree in code.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/platform/format.h"

namespace bench {

// Holds two separate floats: alpha is written straight into the field, while m_alpha is reached
// through the Alpha and SetAlpha pair, so the field and property benchmarks exercise different
// write paths.
class Fader : public engine::Behaviour {
 public:
  float alpha = 1;
  float Alpha() const { return m_alpha; }
  // Kept out of line so that a property write pays for a real call instead of being folded into
  // the caller.
  [[gnu::noinline]] void SetAlpha(float a) { m_alpha = a; }
  engine::Ref<engine::SceneObject> target;

 private:
  float m_alpha = 1;
};

// The function-local static makes registration run once, on the first call. Member names differ by
// case alone: "alpha" binds the field, "Alpha" the accessor pair.
const engine::TypeInfo& Reflect(engine::TypeTag<Fader>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<Fader>("bench.Fader")
                                            .Base<engine::Behaviour>()
                                            .Field("alpha", &Fader::alpha)
                                            .Property("Alpha", &Fader::Alpha, &Fader::SetAlpha)
                                            .Field("target", &Fader::target)
                                            .Register();
  return type;
}

}  // namespace bench

namespace {

using bench::Fader;

// The lambda runs on the first call only, resetting the engine and registering the type before the
// component is added. Later callers share that one object, so a reset elsewhere in this program
// would endanger the cached pointer.
Fader& TheFader() {
  static Fader* fader = [] {
    engine::Engine::Reset();
    engine::RegisterTypes<Fader>();
    return engine::SceneObject::Create("Fader")->AddComponent<Fader>();
  }();
  return *fader;
}

void BM_DirectFieldWrite(benchmark::State& state) {
  Fader& f = TheFader();
  float v = 0;
  for (auto _ : state) {
    // The value changes on every pass, and the clobber below forces the store to memory; otherwise
    // the compiler could drop all but the last write.
    f.alpha = v += 0.001f;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectFieldWrite);

void BM_StdFunctionSetter(benchmark::State& state) {
  Fader& f = TheFader();
  std::function<void(Fader&, float)> set = [](Fader& x, float a) { x.alpha = a; };
  // Hides the stored target from the optimiser, so the loop keeps the indirect call.
  benchmark::DoNotOptimize(set);
  float v = 0;
  for (auto _ : state) {
    set(f, v += 0.001f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StdFunctionSetter);

void BM_FloatAccessorField(benchmark::State& state) {
  Fader& f = TheFader();
  auto instance = engine::InstanceOf(f).Value();
  // Name lookup happens here, before timing starts; the loop pays only for Set.
  auto accessor = engine::ResolveFloat(*instance.type, "alpha").Value();
  float v = 0;
  for (auto _ : state) {
    accessor.Set(instance.ptr, v += 0.001f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloatAccessorField);

void BM_FloatAccessorProperty(benchmark::State& state) {
  Fader& f = TheFader();
  auto instance = engine::InstanceOf(f).Value();
  // The capital letter selects the property, so Set ends in SetAlpha and changes m_alpha, not
  // alpha.
  auto accessor = engine::ResolveFloat(*instance.type, "Alpha").Value();
  float v = 0;
  for (auto _ : state) {
    accessor.Set(instance.ptr, v += 0.001f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloatAccessorProperty);

void BM_SetMemberByName(benchmark::State& state) {
  Fader& f = TheFader();
  auto instance = engine::InstanceOf(f).Value();
  float v = 0;
  for (auto _ : state) {
    // Unlike the accessor rows, this passes the name and builds a Value on every iteration.
    auto set = engine::SetMember(instance, "alpha", engine::Value(v += 0.001f));
    benchmark::DoNotOptimize(set);
  }
}
BENCHMARK(BM_SetMemberByName);

void BM_FormatN3(benchmark::State& state) {
  double v = 1234.5678;
  for (auto _ : state) {
    std::string s = engine::Format("{0:N3} KB", v);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatN3);

void BM_SnprintfPeer(benchmark::State& state) {
  double v = 1234.5678;
  for (auto _ : state) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f KB", v);
    // Gives the peer a string to produce as well: 1234.5678 becomes "1234.568 KB", without a
    // thousands separator.
    std::string s(buf);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_SnprintfPeer);

constexpr int CHILDREN = 20;

void BM_InstantiateTemplate(benchmark::State& state) {
  // Called for its side effects: engine reset and Fader registration must precede building the
  // tree.
  TheFader();
  engine::SceneObject* root = engine::SceneObject::Create("Root");
  for (int i = 0; i < CHILDREN; ++i) {
    auto* child = engine::SceneObject::Create("Child" + std::to_string(i), root->GetTransform());
    child->AddComponent<Fader>()->target = root;
  }
  auto saved = engine::ObjectTemplate::FromLive(*root).Value();
  // The template is already captured, so the source tree is removed before timing.
  engine::DestroyImmediate(root);
  for (auto _ : state) {
    engine::SceneObject* copy = *engine::Instantiate(saved);
    engine::DestroyImmediate(copy);
    // The step is timed here and in the in-code peer alike, so it doesn't favour either.
    engine::Engine::Step(0.02);
  }
}
BENCHMARK(BM_InstantiateTemplate);

void BM_BuildTreeInCode(benchmark::State& state) {
  TheFader();
  for (auto _ : state) {
    engine::SceneObject* root;
    {
      // The guard's scope ends once all 20 children are built, before root is destroyed; root is
      // declared outside to outlive it.
      engine::DeferHooks defer;
      root = engine::SceneObject::Create("Root");
      for (int i = 0; i < CHILDREN; ++i) {
        auto* child = engine::SceneObject::Create("Child" + std::to_string(i), root->GetTransform());
        child->AddComponent<Fader>()->target = root;
      }
    }
    engine::DestroyImmediate(root);
    engine::Engine::Step(0.02);
  }
}
BENCHMARK(BM_BuildTreeInCode);

}  // namespace

BENCHMARK_MAIN();
