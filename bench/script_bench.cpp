// One frame forwarded to the game script through the host, beside a direct call of the same
// managed method through the runtime's unmanaged thunk, in the same run; and the script's UI
// writes beside the same writes made natively.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/atomic_file.h"
#include "engine/core/scene_object.h"
#include "engine/script/script_delegate.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/scripthost/hot_fix_mgr.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& path) {
  auto text = engine::ReadWholeFile(path);
  if (!text) throw std::runtime_error(text.Error());
  return {text->begin(), text->end()};
}

// The sample script, started; its per-frame log line is switched off so the calls measure
// the crossing rather than the log.
HotFixMgr* StartedHost() {
  static HotFixMgr* s_host = [] {
    AppConst::DebugMode = false;
    engine::Engine::Reset();
    HotFixMgr* host = HotFixMgr::Instance();
    host->LoadHotFixAssembly(Bytes(HOTFIX_SAMPLE_DLL));
    host->EnterHotGameAsync({});
    for (int i = 0; i < 100 && !host->_isGameStart; ++i) engine::Engine::Step(0.02);
    if (!host->_isGameStart) throw std::runtime_error("sample script did not start");
    GameLogger::s_debugLogEnable = false;
    return host;
  }();
  return s_host;
}

void BM_HostForwardsUpdate(benchmark::State& state) {
  HotFixMgr* host = StartedHost();
  for (auto _ : state) host->ForwardFrame();
}
BENCHMARK(BM_HostForwardsUpdate);

void BM_DirectThunkUpdate(benchmark::State& state) {
  HotFixMgr* host = StartedHost();
  auto type = host->appdomain->FindType("HotFix_Project.GameFacade");
  auto update = reinterpret_cast<void (*)(void**)>(type->FindMethod("Update", 0).UnmanagedThunk());
  for (auto _ : state) {
    void* exception = nullptr;
    update(&exception);
    benchmark::DoNotOptimize(exception);
  }
}
BENCHMARK(BM_DirectThunkUpdate);

// A script setter held by native code (a tween's per-frame write), beside a static method of
// the same work called through the same generic invoke.
void BM_ScriptDelegateSetter(benchmark::State& state) {
  HotFixMgr* host = StartedHost();
  auto made = host->appdomain->InvokeStatic("HotFix_Project.TweenProbe", "MakeSetter");
  const auto& setter = std::get<engine::script::ManagedObject>(made.GetValue());
  engine::script::ScriptDelegate held(setter.Get(), host->appdomain->Life());
  const engine::script::Value args[] = {0.5f};
  for (auto _ : state) benchmark::DoNotOptimize(held.Invoke(args).Ok());
}
BENCHMARK(BM_ScriptDelegateSetter);

void BM_StaticMethodSetter(benchmark::State& state) {
  HotFixMgr* host = StartedHost();
  auto set = host->appdomain->FindType("HotFix_Project.TweenProbe")->FindMethod("Set", 1);
  const engine::script::Value args[] = {0.5f};
  for (auto _ : state) benchmark::DoNotOptimize(set.InvokeStatic(args).Ok());
}
BENCHMARK(BM_StaticMethodSetter);

// A script moving and tinting a row of 100 UI images (two internal calls each), beside the
// same writes made natively.
constexpr int ROW = 100;

void BM_ScriptMovesRow(benchmark::State& state) {
  HotFixMgr* host = StartedHost();
  auto type = host->appdomain->FindType("HotFix_Project.UiControlsProbe");
  const engine::script::Value count[] = {ROW};
  if (!type->FindMethod("MakeRow", 1).InvokeStatic(count).Ok()) throw std::runtime_error("MakeRow failed");
  auto move = type->FindMethod("MoveRow", 1);
  float x = 0;
  for (auto _ : state) {
    const engine::script::Value args[] = {x += 0.001f};
    benchmark::DoNotOptimize(move.InvokeStatic(args).Ok());
  }
  state.SetItemsProcessed(state.iterations() * ROW);
}
BENCHMARK(BM_ScriptMovesRow);

void BM_NativeMovesRow(benchmark::State& state) {
  StartedHost();
  std::vector<engine::ui::RectTransform*> rects;
  std::vector<engine::ui::Image*> images;
  for (int i = 0; i < ROW; ++i) {
    rects.push_back(engine::SceneObject::Create("Cell" + std::to_string(i))->AddComponent<engine::ui::RectTransform>());
    images.push_back(rects.back()->GetSceneObject()->AddComponent<engine::ui::Image>());
  }
  float x = 0;
  for (auto _ : state) {
    x += 0.001f;
    for (int i = 0; i < ROW; ++i) {
      rects[static_cast<size_t>(i)]->SetAnchoredPosition({x + static_cast<float>(i), 0});
      images[static_cast<size_t>(i)]->color = engine::Color{x, 0, 0, 1};
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ROW);
}
BENCHMARK(BM_NativeMovesRow);

// The whole engine frame around it, for scale.
void BM_EngineFrameWithHost(benchmark::State& state) {
  StartedHost();
  for (auto _ : state) engine::Engine::Step(0.0);
}
BENCHMARK(BM_EngineFrameWithHost);

}  // namespace

BENCHMARK_MAIN();
