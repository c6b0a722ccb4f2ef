/*
 * Passes animation event text on to a list of shared handlers, and lets an effect player hook its
 * particle system to that list. EffPlayer registers one handler in Awake and removes the same
 * pointer in OnDestroy, so aniEventTrigger must be set before Awake runs.
 */
#include "framework/resources/animation_event_trigger.h"

#include <algorithm>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"

void AnimationEventTrigger::AddHandler(Handler handler) {
  // Null handlers are dropped here because AniMsgStr dereferences each entry unchecked.
  if (handler) aniEvent.push_back(std::move(handler));
}

void AnimationEventTrigger::RemoveHandler(const Handler& handler) { std::erase(aniEvent, handler); }

void AnimationEventTrigger::AniMsgStr(const std::string& msg) {
  if (aniEvent.empty()) return;
  // The copy also shares ownership, so a handler removed during the event stays alive until the
  // loop ends.
  const std::vector<Handler> snapshot = aniEvent;
  for (const Handler& handler : snapshot) (*handler)(msg);
}

void EffPlayer::Awake() {
  if (!aniEventTrigger) return;
  // The handler holds a Ref rather than a bare this, so it can test whether the player still
  // exists.
  engine::Ref<EffPlayer> self(this);
  m_handler = std::make_shared<const std::function<void(const std::string&)>>([self](const std::string&) {
    if (!self) return;
    if (auto* particles = self->GetSceneObject()->GetComponent<engine::render::ParticleSystem>()) particles->Play();
  });
  aniEventTrigger->AddHandler(m_handler);
}

void EffPlayer::OnDestroy() {
  // The trigger may have been destroyed first.
  if (aniEventTrigger) aniEventTrigger->RemoveHandler(m_handler);
}

const engine::TypeInfo& Reflect(engine::TypeTag<AnimationEventTrigger>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<AnimationEventTrigger>("AnimationEventTrigger")
          .Base<engine::Behaviour>()
          .Method("AniMsgStr", &AnimationEventTrigger::AniMsgStr)  // what animation events call
          .Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<EffPlayer>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<EffPlayer>("EffPlayer")
                                            .Base<engine::Behaviour>()
                                            .Field("aniEventTrigger", &EffPlayer::aniEventTrigger)
                                            .Register();
  return type;
}
