#pragma once
// One pooled tween: the state that Tween handles point at. Internal to engine/tween.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {

struct alignas(64) TweenRecord {
  enum class State : uint8_t { Free, Alive, Dead };

  // Bumped when the tween dies, so handles to it go inert before the record is reused.
  uint32_t generation = 1;
  State state = State::Free;
  bool playing = true;
  bool delayDone = false;
  bool started = false;
  bool completing = false;
  bool relative = false;
  bool independent = false;
  bool isVector = false;
  bool hasTarget = false;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  int loops = 1;
  int64_t completedLoops = 0;
  float duration = 0;
  float delay = 0;
  float delayElapsed = 0;
  float elapsed = 0;
  float overshoot = DEFAULT_OVERSHOOT;
  float period = 0;
  // Hot while stepping: the scalars above, then these, in cache-line order.
  float start[3] = {};
  float end[3] = {};
  float change[3] = {};
  int targetId = 0;
  Ref<Object> target;
  std::function<void(float)> setFloat;
  TweenCallback onUpdate;

  std::function<float()> getFloat;
  std::function<Vector3()> getVector;
  std::function<void(Vector3)> setVector;
  std::string id;
  EaseFunction customEase;
  TweenCallback onStepComplete;
  TweenCallback onComplete;
  TweenCallback onKill;

  bool TargetLost() const { return hasTarget && target == nullptr; }

  // Back to the pool: drop every closure and reference, keep the id string's buffer.
  void Reset() {
    uint32_t keepGeneration = generation;
    std::string keepId = std::move(id);
    keepId.clear();
    *this = TweenRecord{};
    generation = keepGeneration;
    id = std::move(keepId);
  }
};

}  // namespace engine
