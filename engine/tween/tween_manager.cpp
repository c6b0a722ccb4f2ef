/*
 * Creates, steps, completes and kills pooled tweens. To takes a record from the free list or the
 * pool, fills it and returns a handle; Update hands active indices to Step, which counts the
 * delay, reads the start value through Startup, advances the time and writes through Apply or
 * Complete. Getters, setters, eases and callbacks run through Guarded, except OnKill, which has
 * its own handling. A kill marks the record dead and raises its generation at once, but the slot
 * is reused only after ReleaseDead, which waits while m_stepDepth is above zero.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_record.h"

namespace engine {

// Records live in fixed chunks so that a callback that creates tweens while the manager is
// stepping (and so grows the pool) never moves the record being stepped.
struct TweenManager::Pool {
  static constexpr uint32_t CHUNK_SHIFT = 8;
  static constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_SHIFT;

  std::vector<std::unique_ptr<TweenRecord[]>> chunks;
  // Slots handed out so far, counting released ones. It never shrinks, and an index at or above it
  // is not valid.
  uint32_t size = 0;

  // The high bits pick the chunk and the low 8 bits the slot: index 300 is chunk 1, slot 44.
  TweenRecord& At(uint32_t index) const { return chunks[index >> CHUNK_SHIFT][index & (CHUNK_SIZE - 1)]; }
  // Adds whole chunks only, so a count of 257 needs two. Growing the outer vector moves the chunk
  // pointers, not the records.
  void Reserve(uint32_t count) {
    while (chunks.size() * CHUNK_SIZE < count) chunks.push_back(std::make_unique<TweenRecord[]>(CHUNK_SIZE));
  }
};

namespace {
// Keeps the step depth right when a closure throws out of Update (safe mode off).
struct DepthScope {
  explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~DepthScope() { --m_depth; }
  int& m_depth;
};
}  // namespace

TweenManager::TweenManager() : m_pool(std::make_unique<Pool>()) {}
// The loop callback captures this, so it has to go before the manager does. Constructor and
// destructor are defined here because the unique_ptr needs the complete Pool type.
TweenManager::~TweenManager() { DetachFromFrameLoop(); }

TweenManager& TweenManager::Global() {
  // Leaked on purpose (see DESIGN, singletons). Attached at once, so tweens made before Init
  // (a tip shown during the hot update) still play.
  static TweenManager* s_global = [] {
    auto* manager = new TweenManager();
    manager->AttachToFrameLoop();
    return manager;
  }();
  return *s_global;
}

// Changes settings only: running tweens and the reserved capacity stay as they are.
void TweenManager::Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour) {
  m_recycleAll = recycleAllByDefault;
  m_safeMode = useSafeMode;
  m_logBehaviour = logBehaviour;
  AttachToFrameLoop();
}

void TweenManager::AttachToFrameLoop() {
  // Removing the earlier registration first keeps a repeated call from stepping the manager twice
  // per frame.
  DetachFromFrameLoop();
  m_frameCallback = Engine::AddFrameCallback(FramePhase::Update, [this] {
    Update(Time::deltaTime(), Time::unscaledDeltaTime());
  });
}

void TweenManager::DetachFromFrameLoop() {
  // 0 means not registered, so detaching twice does nothing the second time.
  if (m_frameCallback != 0) Engine::RemoveFrameCallback(m_frameCallback);
  m_frameCallback = 0;
}

// Negative counts become 0. The pool rounds up to whole chunks, so 1000 tweens get 1024 records,
// and a smaller value later gives nothing back. The two index vectors are reserved as well,
// because creating and releasing tweens pushes to them.
void TweenManager::SetTweensCapacity(int tweens, int sequences) {
  m_tweensCapacity = std::max(tweens, 0);
  m_sequencesCapacity = std::max(sequences, 0);
  auto count = static_cast<uint32_t>(m_tweensCapacity);
  m_pool->Reserve(count);
  m_active.reserve(count);
  m_free.reserve(count);
}

void TweenManager::Write(LogType type, const std::string& message) {
  // The filter sees messages of every type, including those the log behaviour would drop
  // afterwards. For example, a warning about a throwing closure passes under Default but not under
  // ErrorsOnly, and the capacity message passes only under Verbose.
  if (m_logFilter && !m_logFilter(type, message)) return;
  bool isError = type == LogType::Error || type == LogType::Exception || type == LogType::Assert;
  switch (m_logBehaviour) {
    case LogBehaviour::ErrorsOnly:
      if (!isError) return;
      break;
    case LogBehaviour::Default:
      if (!isError && type != LogType::Warning) return;
      break;
    case LogBehaviour::Verbose: break;
  }
  Log::Write(type, message);
}

TweenRecord& TweenManager::Record(uint32_t index) const { return m_pool->At(index); }

// The generation check rejects a handle whose slot now holds a newer tween. The size check comes
// first because At does no bounds check.
TweenRecord* TweenManager::Live(uint32_t index, uint32_t generation) const {
  if (index >= m_pool->size) return nullptr;
  TweenRecord& record = m_pool->At(index);
  return record.state == TweenRecord::State::Alive && record.generation == generation ? &record : nullptr;
}

Tween TweenManager::Handle(uint32_t index) { return Tween(this, index, Record(index).generation); }

uint32_t TweenManager::Acquire() {
  // Outside a step, dead records are reclaimed before the pool grows, so killing and recreating
  // tweens between frames reuses their slots.
  if (m_free.empty() && m_stepDepth == 0) ReleaseDead();
  uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    index = m_pool->size;
    m_pool->Reserve(index + 1);
    ++m_pool->size;
    // size only grows, so this is true once for a given capacity: with 1000, when record 1001 is
    // added.
    if (m_tweensCapacity > 0 && m_pool->size == static_cast<uint32_t>(m_tweensCapacity) + 1) {
      Write(LogType::Log, "Tween capacity " + std::to_string(m_tweensCapacity) + " reached; the pool grows");
    }
  }
  TweenRecord& record = Record(index);
  // Only the state and ease are set here; the other fields rely on the values a new or Reset
  // record has.
  record.state = TweenRecord::State::Alive;
  // Read at creation, so changing the default later leaves existing tweens alone.
  record.ease = m_defaultEase;
  m_active.push_back(index);
  ++m_liveCount;
  return index;
}

Tween TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                       float duration) {
  uint32_t index = Acquire();
  TweenRecord& record = Record(index);
  record.getFloat = std::move(getter);
  record.setFloat = std::move(setter);
  record.end[0] = endValue;
  // Stored as given; a duration of zero or less makes the tween complete in its first running
  // step.
  record.duration = duration;
  return Handle(index);
}

Tween TweenManager::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                       float duration) {
  uint32_t index = Acquire();
  TweenRecord& record = Record(index);
  // Tells Startup and Apply to use the vector closures and three components instead of one.
  record.isVector = true;
  record.getVector = std::move(getter);
  record.setVector = std::move(setter);
  // Holds the caller's raw value until Startup, which adds the start value for a relative tween.
  record.end[0] = endValue.x;
  record.end[1] = endValue.y;
  record.end[2] = endValue.z;
  record.duration = duration;
  return Handle(index);
}

// The generation is saved before the call because the closure may kill its own tween, which raises
// it. Comparing state and generation afterwards tells the caller whether the record still belongs
// to the same tween. With safe mode off an exception passes straight through to the caller.
template <class Fn>
bool TweenManager::Guarded(TweenRecord& record, const char* what, Fn&& fn) {
  const uint32_t generation = record.generation;
  if (!m_safeMode) {
    fn();
  } else {
    try {
      fn();
    } catch (const std::exception& e) {
      return ClosureFailed(record, generation, what, e.what());
    } catch (...) {
      return ClosureFailed(record, generation, what, "unknown exception");
    }
  }
  return record.state == TweenRecord::State::Alive && record.generation == generation;
}

bool TweenManager::ClosureFailed(TweenRecord& record, uint32_t generation, const char* what, const char* failure) {
  Write(LogType::Warning, std::string("Tween ") + what + " threw (" + failure + "); the tween is killed");
  // The closure may have killed its tween before throwing; the changed generation then prevents a
  // second kill.
  if (record.generation == generation) KillRecord(record, false);
  return false;
}

void TweenManager::Startup(TweenRecord& record) {
  if (record.TargetLost()) {
    KillRecord(record, false);
    return;
  }
  // Set before the getter runs, so a SetRelative call from inside the getter has no effect.
  record.started = true;
  bool alive = Guarded(record, "getter", [&] {
    if (record.isVector) {
      // With an empty getter the start value is zero.
      Vector3 v = record.getVector ? record.getVector() : Vector3{};
      record.start[0] = v.x;
      record.start[1] = v.y;
      record.start[2] = v.z;
    } else {
      record.start[0] = record.getFloat ? record.getFloat() : 0.0f;
    }
  });
  if (!alive) return;
  const int components = record.isVector ? 3 : 1;
  for (int i = 0; i < components; ++i) {
    // Overwrites the offset with the absolute end, so this may run only once per tween; started
    // guards that. A start of 2 and a relative end of 5 give end 7 and change 5.
    if (record.relative) record.end[i] = record.start[i] + record.end[i];
    record.change[i] = record.end[i] - record.start[i];
  }
}

// Writes the value for a position within the cycle, from 0 to duration. It can kill the tween
// through a lost target or a closure and returns nothing, so callers check that the record is
// still alive.
void TweenManager::Apply(TweenRecord& record, float position, bool backwards) {
  if (record.TargetLost()) {
    KillRecord(record, false);
    return;
  }
  // A backward cycle runs the same ease from the end: with a duration of 1, position 0.25 is eased
  // as 0.75.
  const float easeTime = backwards ? record.duration - position : position;
  float progress = 0.0f;
  if (record.ease == Ease::Custom && record.customEase) {
    if (!Guarded(record, "ease", [&] { progress = record.customEase(easeTime, record.duration, record.overshoot, record.period); }))
      return;
  } else {
    progress = EvaluateEase(record.ease, easeTime, record.duration, record.overshoot, record.period);
  }
  // Exact end points, so a finished tween leaves exactly its end (or start) value.
  float value[3];
  const int components = record.isVector ? 3 : 1;
  for (int i = 0; i < components; ++i) {
    // start + change can differ from end by rounding, hence the direct picks. Progress is not
    // clamped, so an ease that returns 1.1 over a change of 10 from 0 writes 11.
    value[i] = progress == 1.0f   ? record.end[i]
               : progress == 0.0f ? record.start[i]
                                  : record.start[i] + record.change[i] * progress;
  }
  if (!Guarded(record, "setter", [&] {
        if (record.isVector) {
          if (record.setVector) record.setVector(Vector3{value[0], value[1], value[2]});
        } else if (record.setFloat) {
          record.setFloat(value[0]);
        }
      }))
    return;
  if (record.onUpdate) Guarded(record, "OnUpdate", record.onUpdate);
}

// Jumps to the end of the last cycle, writes that value, runs the callbacks and kills the tween.
// Both the normal end in Step and Kill with complete set arrive here.
void TweenManager::Complete(TweenRecord& record) {
  // Makes a completing kill from one of the closures below a plain kill instead of entering
  // Complete again.
  record.completing = true;
  // An endless tween has no last cycle, so it finishes the one it is in.
  int64_t lastCycle = record.loops > 0 ? record.loops - 1 : record.completedLoops;
  record.completedLoops = lastCycle;
  record.elapsed = record.duration;
  // Cycles count from 0 and odd ones run backwards: a yoyo of 2 loops has last cycle 1 and ends on
  // its start value.
  bool backwards = record.loopType == LoopType::Yoyo && (lastCycle % 2) == 1;
  const uint32_t generation = record.generation;
  auto alive = [&] { return record.state == TweenRecord::State::Alive && record.generation == generation; };
  Apply(record, record.duration, backwards);
  if (!alive()) return;
  if (record.onStepComplete && !Guarded(record, "OnStepComplete", record.onStepComplete)) return;
  if (record.onComplete && !Guarded(record, "OnComplete", record.onComplete)) return;
  KillRecord(record, false);
}

void TweenManager::KillRecord(TweenRecord& record, bool complete) {
  // Also stops a Kill made from inside OnKill, so that callback runs once.
  if (record.state != TweenRecord::State::Alive) return;
  if (complete && !record.completing) {
    // A tween killed during its delay, or before its first step, has not read its start value,
    // which relative ends and backward cycles need.
    if (!record.started) {
      Startup(record);
      if (record.state != TweenRecord::State::Alive) return;
    }
    Complete(record);
    return;
  }
  // State, generation and count change before OnKill runs, so the callback already sees its own
  // handle as inactive and ActiveCount without this tween.
  record.state = TweenRecord::State::Dead;
  ++record.generation;
  --m_liveCount;
  m_hasDead = true;
  // The record keeps its closures until ReleaseDead, so a callback that kills its own tween
  // never destroys the closure that is running.
  if (record.onKill) {
    if (!m_safeMode) {
      record.onKill();
    } else {
      try {
        record.onKill();
      } catch (const std::exception& e) {
        Write(LogType::Warning, std::string("Tween OnKill threw (") + e.what() + ")");
      } catch (...) {
        Write(LogType::Warning, "Tween OnKill threw (unknown exception)");
      }
    }
  }
}

void TweenManager::ReleaseDead() {
  // Update walks m_active by position, so compacting it during a step would make the walk skip or
  // misread entries.
  if (!m_hasDead || m_stepDepth > 0) return;
  m_hasDead = false;
  size_t kept = 0;
  for (uint32_t index : m_active) {
    TweenRecord& record = Record(index);
    if (record.state == TweenRecord::State::Dead) {
      record.Reset();
      m_free.push_back(index);
    } else {
      // Survivors move down in place, which keeps creation order and needs no allocation.
      m_active[kept++] = index;
    }
  }
  m_active.resize(kept);
}

void TweenManager::Step(uint32_t index, float deltaTime, float unscaledDeltaTime) {
  TweenRecord& record = Record(index);
  // A callback of a tween stepped earlier in this frame may have killed this one; its index stays
  // listed until the release.
  if (record.state != TweenRecord::State::Alive) return;
  // Tested before the pause, so a paused tween also goes away once its target is destroyed.
  if (record.TargetLost()) {
    KillRecord(record, false);
    return;
  }
  if (!record.playing) return;
  float dt = record.independent ? unscaledDeltaTime : deltaTime;
  if (!record.delayDone) {
    record.delayElapsed += dt;
    if (record.delayElapsed < record.delay) return;
    // Time beyond the delay counts towards the first cycle: a delay of 0.2 and a step of 0.25
    // leave 0.05.
    dt = record.delayElapsed - record.delay;
    record.delayDone = true;
  }
  if (!record.started) {
    Startup(record);
    if (record.state != TweenRecord::State::Alive) return;
  }
  // Handles zero durations before the division below; even an endless tween completes here.
  if (record.duration <= 0.0f) {
    Complete(record);
    return;
  }
  record.elapsed += dt;
  bool cycleEnded = false;
  if (record.elapsed >= record.duration) {
    // A long frame may pass several cycles: count them all, report the step once.
    double passed = std::floor(static_cast<double>(record.elapsed) / record.duration);
    // A negative loop count means forever and never completes here.
    if (record.loops >= 0 && static_cast<double>(record.completedLoops) + passed >= record.loops) {
      Complete(record);
      return;
    }
    record.completedLoops += static_cast<int64_t>(passed);
    // Keeps the part of the step that falls into the new cycle: 1.3 s with a duration of 0.5 is 2
    // cycles with 0.3 left over.
    record.elapsed = static_cast<float>(record.elapsed - passed * record.duration);
    // Rounding can put the remainder just outside the cycle; the cycle then starts at 0.
    if (record.elapsed < 0.0f || record.elapsed >= record.duration) record.elapsed = 0.0f;
    cycleEnded = true;
  }
  const uint32_t generation = record.generation;
  bool backwards = record.loopType == LoopType::Yoyo && (record.completedLoops % 2) == 1;
  Apply(record, record.elapsed, backwards);
  // The setter or OnUpdate may have killed the tween, and then OnStepComplete must not run.
  if (record.state != TweenRecord::State::Alive || record.generation != generation) return;
  if (cycleEnded && record.onStepComplete) Guarded(record, "OnStepComplete", record.onStepComplete);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
  if (m_stepDepth > 0) {
    Write(LogType::Warning, "Tween update requested from inside a tween callback; ignored");
    return;
  }
  // A negative or NaN step (a clock going backwards) counts as no time.
  deltaTime = std::max(0.0f, deltaTime);
  // 0.0f has to be the first argument: std::max returns its first argument when the comparison
  // fails, as it does for NaN.
  unscaledDeltaTime = std::max(0.0f, unscaledDeltaTime);
  // Frees tweens killed since the last frame, along with those left behind if an exception ended
  // an earlier Update.
  ReleaseDead();
  {
    DepthScope scope(m_stepDepth);
    const size_t count = m_active.size();  // tweens added by callbacks wait for the next frame
    // Indexes the vector instead of holding iterators, because a callback that creates a tween can
    // reallocate it.
    for (size_t i = 0; i < count; ++i) Step(m_active[i], deltaTime, unscaledDeltaTime);
  }
  ReleaseDead();
}

// Applies the action to live records that match and counts them. A tween already killed by a
// callback of an earlier action is skipped and not counted, while pausing a tween that is already
// paused does count.
template <class Match, class Action>
int TweenManager::ForEachMatching(Match match, Action action) {
  int matched = 0;
  const size_t count = m_active.size();
  for (size_t i = 0; i < count; ++i) {
    TweenRecord& record = Record(m_active[i]);
    if (record.state != TweenRecord::State::Alive || !match(record)) continue;
    ++matched;
    action(record);
  }
  return matched;
}

namespace {
auto ByTarget(const Object& target) {
  // Compares stored ids, so the tween's own target reference is not touched. hasTarget is needed
  // because a tween without a target also stores an id, 0.
  return [id = target.InstanceId()](const TweenRecord& r) { return r.hasTarget && r.targetId == id; };
}
// An empty id names no tween, so Kill("") cannot sweep every tween that has no id.
auto ById(std::string_view id) {
  // Captures the view and not a copy, so the predicate must not outlive the caller's string.
  return [id](const TweenRecord& r) { return !id.empty() && r.id == id; };
}
// Step returns before the delay is counted while this is false, so a pause holds the delay as well
// as the value.
void Pause(TweenRecord& r) { r.playing = false; }
void Play(TweenRecord& r) { r.playing = true; }
}  // namespace

int TweenManager::Kill(const Object& target, bool complete) {
  return ForEachMatching(ByTarget(target), [&](TweenRecord& r) { KillRecord(r, complete); });
}
int TweenManager::Kill(std::string_view id, bool complete) {
  return ForEachMatching(ById(id), [&](TweenRecord& r) { KillRecord(r, complete); });
}
int TweenManager::KillAll(bool complete) {
  return ForEachMatching([](const TweenRecord&) { return true; }, [&](TweenRecord& r) { KillRecord(r, complete); });
}
// The engine:: prefix is required: inside a member function a plain Pause would find the member
// overloads and hide the helper above.
int TweenManager::Pause(const Object& target) { return ForEachMatching(ByTarget(target), engine::Pause); }
int TweenManager::Pause(std::string_view id) { return ForEachMatching(ById(id), engine::Pause); }
int TweenManager::Play(const Object& target) { return ForEachMatching(ByTarget(target), engine::Play); }
int TweenManager::Play(std::string_view id) { return ForEachMatching(ById(id), engine::Play); }

}  // namespace engine
