/*
 * Implements the tween handle. Calls look the pooled record up afresh through Live and then read
 * or change it in place, so a default-built or outdated handle reads false or 0 and its setters do
 * nothing. Settings take effect when the manager next steps the record; Kill goes through the
 * manager, which runs the callbacks and does the bookkeeping.
 */
#include "engine/tween/tween.h"

#include "engine/tween/tween_record.h"

namespace engine {

TweenRecord* Tween::Live() const { return m_manager ? m_manager->Live(m_index, m_generation) : nullptr; }

bool Tween::IsActive() const { return Live() != nullptr; }

bool Tween::IsPlaying() const {
  auto* record = Live();
  return record && record->playing;
}

int Tween::CompletedLoops() const {
  auto* record = Live();
  return record ? static_cast<int>(record->completedLoops) : 0;
}

float Tween::Elapsed() const {
  auto* record = Live();
  return record ? record->elapsed : 0.0f;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* record = Live()) {
    record->ease = ease == Ease::Unset ? m_manager->DefaultEase() : ease;
    // Drops an earlier custom function, since the record now names a built-in ease.
    record->customEase = nullptr;
  }
  return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  SetEase(ease);
  if (auto* record = Live()) {
    record->overshoot = overshootOrAmplitude;
    record->period = period;
  }
  return *this;
}

Tween& Tween::SetEase(EaseFunction ease) {
  if (auto* record = Live()) {
    record->customEase = std::move(ease);
    // An empty function falls back to the manager's current default ease.
    record->ease = record->customEase ? Ease::Custom : m_manager->DefaultEase();
  }
  return *this;
}

Tween& Tween::SetEase(ProgressEaseFunction ease) {
  // Must be tested before wrapping: the lambda below is never empty, so an empty function inside
  // it would throw when called.
  if (!ease) return SetEase(EaseFunction{});
  return SetEase(EaseFunction([fn = std::move(ease)](float time, float duration, float, float) {
    return fn(duration > 0.0f ? time / duration : 1.0f);
  }));
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* record = Live()) record->delay = seconds;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* record = Live()) {
    // Negative counts become -1 (forever) and 0 becomes 1.
    record->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    record->loopType = type;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  // Ignored after the start, because Startup has already worked out the end value and change.
  if (auto* record = Live(); record && !record->started) record->relative = relative;
  return *this;
}

Tween& Tween::SetUpdate(bool independentUpdate) {
  if (auto* record = Live()) record->independent = independentUpdate;
  return *this;
}

Tween& Tween::SetTarget(Ref<Object> target) {
  if (auto* record = Live()) {
    Object* object = target.Get();
    record->hasTarget = object != nullptr;
    // The id is kept beside the reference so that Kill(target) can match by number.
    record->targetId = object ? object->InstanceId() : 0;
    record->target = std::move(target);
  }
  return *this;
}

Tween& Tween::SetId(std::string_view id) {
  // assign can reuse the string's existing buffer, so a recycled record need not allocate.
  if (auto* record = Live()) record->id.assign(id);
  return *this;
}

Tween& Tween::OnUpdate(TweenCallback callback) {
  if (auto* record = Live()) record->onUpdate = std::move(callback);
  return *this;
}

Tween& Tween::OnStepComplete(TweenCallback callback) {
  if (auto* record = Live()) record->onStepComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
  if (auto* record = Live()) record->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnKill(TweenCallback callback) {
  if (auto* record = Live()) record->onKill = std::move(callback);
  return *this;
}

void Tween::Pause() {
  if (auto* record = Live()) record->playing = false;
}

void Tween::Play() {
  if (auto* record = Live()) record->playing = true;
}

void Tween::Kill(bool complete) {
  if (auto* record = Live()) m_manager->KillRecord(*record, complete);
}

}  // namespace engine
