#pragma once
// The tweening library: float and Vector3 tweens from a getter and a setter, eases, delays,
// loops, relative end values, callbacks and kill, stepped once per frame by the engine loop.
//
//   auto& tweens = engine::TweenManager::Global();
//   tweens.To([&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f)
//       .SetEase(engine::Ease::OutBack).SetDelay(0.2f).OnComplete([] { ... });
//
// Records are pooled: a Tween is a handle (record index and generation), so a handle kept
// after its tween was killed or recycled is inert and reads IsActive() == false.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/math/vector.h"
#include "engine/tween/ease.h"

namespace engine {

class TweenManager;
struct TweenRecord;

enum class LoopType : int {
  Restart,  // every cycle runs start -> end
  Yoyo,     // odd cycles run end -> start
};

// Which library messages reach the engine log (after the will-log filter).
enum class LogBehaviour : int { Default, Verbose, ErrorsOnly };

using TweenCallback = std::function<void()>;
// Called before the library logs; return false to keep the library from logging the message.
using TweenLogFilter = std::function<bool(LogType type, const std::string& message)>;

// Handle to one tween. Setters return *this for chaining and do nothing on an inactive handle.
class Tween {
 public:
  Tween() = default;

  // True until the tween completes (and is killed) or is killed.
  bool IsActive() const;
  bool IsPlaying() const;
  // Cycles finished so far.
  int CompletedLoops() const;
  // Seconds into the current cycle, delay not counted.
  float Elapsed() const;

  Tween& SetEase(Ease ease);
  Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
  Tween& SetEase(EaseFunction ease);
  Tween& SetEase(ProgressEaseFunction ease);
  // Seconds before the first cycle starts; the start value is read when it ends.
  Tween& SetDelay(float seconds);
  // loops: cycles in all (1 = play once), -1 = forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value becomes start + end, the start being read when the tween starts.
  Tween& SetRelative(bool relative = true);
  // True: step on unscaled time, so a time scale of 0 (a paused game) does not stop it.
  Tween& SetUpdate(bool independentUpdate);
  // A tween with a target stops, with no further getter or setter call, once the target is
  // destroyed; Kill(target) finds it.
  Tween& SetTarget(Ref<Object> target);
  Tween& SetId(std::string_view id);

  Tween& OnUpdate(TweenCallback callback);      // after every value write
  Tween& OnStepComplete(TweenCallback callback);  // after a cycle ends, once per step at most
  Tween& OnComplete(TweenCallback callback);    // once, when the last cycle ends
  Tween& OnKill(TweenCallback callback);        // once, whenever the tween goes away

  void Pause();
  void Play();
  // complete: jump to the final value and call OnComplete first.
  void Kill(bool complete = false);

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenManager;
  Tween(TweenManager* manager, uint32_t index, uint32_t generation)
      : m_manager(manager), m_index(index), m_generation(generation) {}
  TweenRecord* Live() const;

  TweenManager* m_manager = nullptr;
  uint32_t m_index = 0;
  uint32_t m_generation = 0;
};

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The process-wide library, created (and attached to the engine loop) on first use and
  // never destroyed.
  static TweenManager& Global();

  // safeMode: an exception from a getter, setter or callback is logged as a warning and kills
  // that tween instead of leaving Update. Records are always recycled (handles are
  // generation-checked); recycleAllByDefault is kept for callers that set it.
  // Also attaches this manager to the engine loop (AttachToFrameLoop).
  void Init(bool recycleAllByDefault = true, bool useSafeMode = true,
            LogBehaviour logBehaviour = LogBehaviour::Default);
  // Steps this manager in every frame's FramePhase::Update (after the behaviours' Update)
  // with Time::deltaTime and Time::unscaledDeltaTime. Calling it again replaces the earlier
  // registration, so it also re-attaches after Engine::Reset dropped the callbacks.
  void AttachToFrameLoop();
  void DetachFromFrameLoop();
  // Reserves room so that this many tweens run without allocating; more still work (the pool
  // grows). The library has no sequences; their capacity is only recorded.
  void SetTweensCapacity(int tweens, int sequences);
  int TweensCapacity() const { return m_tweensCapacity; }
  int SequencesCapacity() const { return m_sequencesCapacity; }
  bool SafeMode() const { return m_safeMode; }
  bool RecycleAllByDefault() const { return m_recycleAll; }
  LogBehaviour GetLogBehaviour() const { return m_logBehaviour; }
  void SetLogFilter(TweenLogFilter filter) { m_logFilter = std::move(filter); }
  // The ease of tweens that set none; OutQuad unless changed.
  void SetDefaultEase(Ease ease) { m_defaultEase = ease; }
  Ease DefaultEase() const { return m_defaultEase; }

  // A playing tween from the getter's value at start to endValue over duration seconds.
  // Neither closure is called before the first Update.
  Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
  Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
           float duration);

  // One frame: scaled time for ordinary tweens, unscaled for SetUpdate(true) ones. A tween
  // created by a callback during the step is first stepped next frame. A call from inside a
  // callback is ignored.
  void Update(float deltaTime, float unscaledDeltaTime);

  // Each returns how many tweens it killed (or paused, played).
  int Kill(const Object& target, bool complete = false);
  int Kill(std::string_view id, bool complete = false);
  int KillAll(bool complete = false);
  int Pause(const Object& target);
  int Pause(std::string_view id);
  int Play(const Object& target);
  int Play(std::string_view id);

  int ActiveCount() const { return m_liveCount; }

  // Library messages: filter first, then the engine log as the log behaviour allows.
  void Write(LogType type, const std::string& message);

 private:
  friend class Tween;
  struct Pool;

  uint32_t Acquire();
  TweenRecord& Record(uint32_t index) const;
  TweenRecord* Live(uint32_t index, uint32_t generation) const;
  Tween Handle(uint32_t index);
  void Step(uint32_t index, float deltaTime, float unscaledDeltaTime);
  void Startup(TweenRecord& record);
  void Apply(TweenRecord& record, float position, bool backwards);
  void Complete(TweenRecord& record);
  void KillRecord(TweenRecord& record, bool complete);
  void ReleaseDead();
  template <class Match, class Action>
  int ForEachMatching(Match match, Action action);
  // Runs one user closure; in safe mode a throw is logged and the tween killed. False when the
  // tween is no longer alive afterwards.
  template <class Fn>
  bool Guarded(TweenRecord& record, const char* what, Fn&& fn);
  bool ClosureFailed(TweenRecord& record, uint32_t generation, const char* what, const char* failure);

  std::unique_ptr<Pool> m_pool;
  std::vector<uint32_t> m_active;  // record indices in creation order; dead ones until released
  std::vector<uint32_t> m_free;
  int m_liveCount = 0;
  int m_stepDepth = 0;
  int m_tweensCapacity = 0;
  int m_sequencesCapacity = 0;
  bool m_safeMode = true;
  bool m_recycleAll = true;
  bool m_hasDead = false;
  LogBehaviour m_logBehaviour = LogBehaviour::Default;
  Ease m_defaultEase = Ease::OutQuad;
  TweenLogFilter m_logFilter;
  uint64_t m_frameCallback = 0;
};

}  // namespace engine
