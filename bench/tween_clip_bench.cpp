// Tween clip playback beside its peer: one clock update writing 300 curves (position, scale
// and rotation of 100 objects) through property bridges, beside a bare loop that evaluates the
// same curves and writes the same transforms directly.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "framework/tween/tween_clip_player.h"

namespace {

constexpr int OBJECTS = 100;

// The clip and the direct-write peer both take their keys from here, so the two benchmarks
// evaluate the same curve.
engine::AnimationCurve Wave() {
  return engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}, {2, 3, 1, 1}});
}

// Constructing a Scene resets the engine before it creates objects, so use one Scene at a time and
// don't carry its raw pointers into the next.
struct Scene {
  engine::SceneObject* root = nullptr;
  std::vector<engine::Transform*> children;
  Ondrel::Code::TweenClip clip;

  Scene() {
    engine::Engine::Reset();
    root = engine::SceneObject::Create("Root");
    clip.m_Duration = 1e9f;  // long enough never to finish while timed
    for (int i = 0; i < OBJECTS; ++i) {
      const std::string name = "Item" + std::to_string(i);
      children.push_back(engine::SceneObject::Create(name, root->GetTransform())->GetTransform());
      for (const char* property : {"m_LocalPosition.x", "m_LocalScale.y", "localEulerAnglesRaw.z"}) {
        Ondrel::Code::TweenClipCurve curve;
        // The path is the child's name, which is how a curve finds its object below the root that
        // the clip is played on.
        curve.m_Path = name;
        curve.m_PropertyName = property;
        curve.m_Curve = Wave();
        curve.TargetType(&engine::TypeOf<engine::Transform>());
        clip.m_Curves.push_back(std::move(curve));
      }
    }
  }
};

void BM_ClipUpdate300Curves(benchmark::State& state) {
  Scene scene;
  auto& tweens = engine::TweenManager::Global();
  // Clears tweens left by earlier work, so the timed update drives this clip alone; the call after
  // the loop does the same for whatever runs next.
  tweens.KillAll();
  Ondrel::Code::TweenClipPlayer::DoAnimationClipAbsolute(*scene.root->GetTransform(), scene.clip);
  for (auto _ : state) tweens.Update(1e-4f, 1e-4f);
  state.SetItemsProcessed(state.iterations() * OBJECTS * 3);
  tweens.KillAll();
}
BENCHMARK(BM_ClipUpdate300Curves);

void BM_PeerDirectWrites300Curves(benchmark::State& state) {
  Scene scene;
  const engine::AnimationCurve curve = Wave();
  float time = 0;
  for (auto _ : state) {
    // Steps by the same 1e-4 as the clip's update. The last key is at 2, so from about iteration
    // 20,000 on the curve is evaluated beyond its keys.
    time += 1e-4f;
    for (engine::Transform* t : scene.children) {
      // Position and scale are read first because only one component is animated and the others
      // must survive the write; rotation is written whole.
      engine::Vector3 p = t->LocalPosition();
      p.x = curve.Evaluate(time);
      t->SetLocalPosition(p);
      engine::Vector3 s = t->LocalScale();
      s.y = curve.Evaluate(time);
      t->SetLocalScale(s);
      t->SetEulerAngles(engine::Vector3{0, 0, curve.Evaluate(time)});
    }
    // Makes the compiler treat the transform writes as observed, so it can't drop them.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * OBJECTS * 3);
}
BENCHMARK(BM_PeerDirectWrites300Curves);

}  // namespace

BENCHMARK_MAIN();
