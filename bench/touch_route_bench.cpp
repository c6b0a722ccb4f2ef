// The world touch router's cost per frame: a frame with TapColMgr routing a dragging finger
// beside the same frame without it, over a HUD of 200 images and a world of 400 colliders;
// and its two queries (UI under the finger, the collider under it) beside the event system's
// own full raycast of the same point, which every frame with a finger already pays.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/input/collider_2d.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/testing/ui_harness.h"
#include "framework/core/script_events.h"
#include "framework/ui/guide/tap_col_mgr.h"

namespace {

constexpr int HUD_IMAGES = 200;
constexpr int COLLIDERS = 400;

// Takes the camera events the router sends, as the script's handler would, and drops them.
class CountingSink : public ScriptEventSink {
 public:
  void CallEvent(std::string_view, std::span<const ScriptEventArg> args) override { calls += args.size(); }
  bool CallClickEvent(engine::SceneObject&) override { return false; }
  size_t calls = 0;
};

struct Scene {
  explicit Scene(bool withRouter) {
    for (int i = 0; i < HUD_IMAGES; ++i)
      ui.AddImage("Hud" + std::to_string(i), {static_cast<float>(i % 20) * 64, 560 + static_cast<float>(i / 20) * 16, 60, 14});
    engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::render::Camera>();
    for (int i = 0; i < COLLIDERS; ++i) {
      engine::SceneObject* crate = engine::SceneObject::Create("Crate" + std::to_string(i));
      crate->GetTransform()->SetPosition({-8 + static_cast<float>(i % 40) * 0.4f, -4 + static_cast<float>(i / 40) * 0.4f, 0});
      crate->AddComponent<engine::BoxCollider2D>()->size = {0.1f, 0.1f};
    }
    if (withRouter) TapColMgr::Instance();
    previous = ScriptEvents::SetSink(&sink);
    ui.Down(0, {640, 300});
  }
  ~Scene() { ScriptEvents::SetSink(previous); }

  // One frame of a finger sliding back and forth over the world.
  void Frame() {
    x = x > 900 ? 400 : x + 3;
    engine::Input::Default().InjectTouchMoved(0, ui.ToInput({x, 300}));
    ui.Step();
  }

  engine::testing::UiHarness ui;
  CountingSink sink;
  ScriptEventSink* previous = nullptr;
  float x = 640;
};

void BM_FrameWithRouter(benchmark::State& state) {
  Scene scene(true);
  for (auto _ : state) scene.Frame();
  benchmark::DoNotOptimize(scene.sink.calls);
}
BENCHMARK(BM_FrameWithRouter)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutRouter(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_FrameWithoutRouter)->Unit(benchmark::kMicrosecond);

void BM_RouterQueries(benchmark::State& state) {
  Scene scene(true);
  TapColMgr* router = TapColMgr::Instance();
  for (auto _ : state) {
    benchmark::DoNotOptimize(router->IsClickUI({700, 300}));
    benchmark::DoNotOptimize(engine::Physics2D::OverlapPoint({1.3f, -0.8f}));
  }
}
BENCHMARK(BM_RouterQueries)->Unit(benchmark::kMicrosecond);

void BM_EventSystemRaycastAll(benchmark::State& state) {
  Scene scene(false);
  engine::ui::PointerEventData data;
  data.position = {700, 300};
  std::vector<engine::ui::RaycastResult> results;
  for (auto _ : state) {
    scene.ui.Events().RaycastAll(data, results);
    benchmark::DoNotOptimize(results.data());
  }
}
BENCHMARK(BM_EventSystemRaycastAll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
