/*
 * Advances a clip's time each frame and calls the methods named by the events it passes. Update
 * turns the frame into one or more time intervals, FireBetween picks the events inside each
 * interval, and FireEvent finds the receivers through reflection and invokes them. Receivers run
 * arbitrary code in the middle of this, so each level holds a Ref and tests it before going on.
 * The Reflect functions at the end register the event and clip fields by name.
 */
#include "engine/core/animation.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// A long frame over a very short looping clip wraps this often at most.
constexpr int MAX_WRAPS_PER_FRAME = 64;

// A method with any other signature is skipped as if the component lacked it, so it does not count
// as a receiver.
bool Receives(const Method& method) {
  const auto parameters = method.Parameters();
  return parameters.empty() || (parameters.size() == 1 && parameters[0].kind == ValueKind::String);
}

}  // namespace

void Animation::Play() {
  m_playing = true;
  m_started = false;
  m_time = 0;
}

void Animation::OnEnable() {
  if (playAutomatically) Play();
}

void Animation::Update() {
  if (!m_playing) return;
  // FireBetween may destroy this component, so the Ref must be tested after each call before any
  // member is read or written.
  Ref<Animation> self(this);
  // Only the first frame after Play includes its start time; later frames exclude it, because the
  // previous frame already fired events there.
  bool inclusive = !m_started;
  m_started = true;
  float from = m_time, to = m_time + Time::deltaTime();
  if (!loop || length <= 0) {
    const bool ends = to >= length;
    // Clamping keeps events past the length from firing and leaves time() at exactly the length
    // once the clip has stopped.
    if (ends) to = length;
    FireBetween(from, to, inclusive, true);
    if (!self) return;
    m_time = to;
    if (ends) m_playing = false;
    return;
  }
  // A lap ends just before `length`: an event there would be the next lap's start.
  for (int wraps = 0; to >= length && wraps < MAX_WRAPS_PER_FRAME; ++wraps) {
    // With length 1, a step from 0.75 to 1.25 fires events after 0.75 and before 1 here, then
    // those from 0 to 0.25, both ends included, in the call after the loop.
    FireBetween(from, length, inclusive, false);
    // A receiver may also have called Stop, in which case the remaining laps of this frame must
    // not fire.
    if (!self || !m_playing) return;
    from = 0;
    inclusive = true;
    to -= length;
  }
  // Reached with the wrap limit used up: the leftover time is dropped and the clip carries on from
  // 0.
  if (to >= length) to = 0;
  FireBetween(from, to, inclusive, true);
  if (self) m_time = to;
}

void Animation::FireBetween(float from, float to, bool fromInclusive, bool toInclusive) {
  // A snapshot: a receiver may edit the list or destroy this component.
  const std::vector<AnimationEvent> snapshot = events;
  Ref<Animation> self(this);
  for (const AnimationEvent& event : snapshot) {
    // An earlier receiver may have destroyed the clip; the snapshot is a local copy, but
    // GetSceneObject below needs a live component.
    if (!self) return;
    const bool afterFrom = event.time > from || (fromInclusive && event.time == from);
    const bool beforeTo = event.time < to || (toInclusive && event.time == to);
    if (afterFrom && beforeTo) FireEvent(*GetSceneObject(), event);
  }
}

int Animation::FireEvent(SceneObject& object, const AnimationEvent& event) {
  int received = 0;
  Ref<SceneObject> target(&object);
  // The Ref is tested before the object is touched, and the count is read afresh each time, since
  // a receiver may destroy the object or change its components.
  for (int i = 0; target && i < object.ComponentCount(); ++i) {
    Component* component = object.ComponentAt(i);
    auto instance = InstanceOf(*component);
    if (!instance) continue;
    const Method* method = instance->type->FindMethod(event.functionName);
    if (method == nullptr || !Receives(*method)) continue;
    // Counted before the call, so a receiver whose invocation returns an error is logged for that
    // error and not also as missing.
    ++received;
    const Value text(event.stringParameter);
    auto result = method->Invoke(instance->As(method->DeclaringType()), method->Parameters().empty() ? std::span<const Value>{}
                                                                                                    : std::span<const Value>(&text, 1));
    if (!result) Log::Error("AnimationEvent '" + event.functionName + "' on '" + object.Path() + "': " + result.Error());
  }
  if (received == 0) Log::Error("AnimationEvent '" + event.functionName + "' on '" + object.Path() + "' has no receiver");
  return received;
}

const TypeInfo& Reflect(TypeTag<AnimationEvent>) {
  // The static reference makes registration happen once, on the first call.
  static const TypeInfo& type = TypeBuilder<AnimationEvent>("engine.AnimationEvent")
                                    .Field("time", &AnimationEvent::time)
                                    .Field("functionName", &AnimationEvent::functionName)
                                    .Field("stringParameter", &AnimationEvent::stringParameter)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Animation>) {
  static const TypeInfo& type = TypeBuilder<Animation>("engine.Animation")
                                    .Base<Behaviour>()
                                    .Field("events", &Animation::events)
                                    .Field("length", &Animation::length)
                                    .Field("loop", &Animation::loop)
                                    .Field("playAutomatically", &Animation::playAutomatically)
                                    .Register();
  return type;
}

}  // namespace engine
