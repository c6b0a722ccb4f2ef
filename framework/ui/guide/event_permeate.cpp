/*
 * Turns each of the three pointer events into a fresh raycast and repeats the event on the target
 * if the raycast found it. Without a live target or a current event system the event ends here.
 */
#include "framework/ui/guide/event_permeate.h"

#include "engine/core/reflection_builder.h"
#include "engine/ui/event_system.h"

using engine::ui::PointerEventData;
using engine::ui::PointerEventKind;

void EventPermeate::OnPointerDown(PointerEventData& eventData) { PassOn(eventData, PointerEventKind::PointerDown); }
void EventPermeate::OnPointerUp(PointerEventData& eventData) { PassOn(eventData, PointerEventKind::PointerUp); }
void EventPermeate::OnPointerClick(PointerEventData& eventData) { PassOn(eventData, PointerEventKind::PointerClick); }

void EventPermeate::PassOn(PointerEventData& eventData, PointerEventKind kind) {
  engine::SceneObject* goal = target.Get();
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (goal == nullptr || events == nullptr) return;
  events->RaycastAll(eventData, m_results);
  for (const engine::ui::RaycastResult& result : m_results) {
    // Compares the object itself, so a hit on a child of the target does not count.
    if (result.sceneObject.Get() != goal) continue;
    // The handler may destroy this mask or re-enter it; nothing here is touched afterwards.
    engine::ui::ExecuteEvents::Execute(goal, eventData, kind);
    // Stops at one delivery even if the target is listed again, and leaves the loop before
    // m_results, which the handler may have changed or freed, is read again.
    return;
  }
}

const engine::TypeInfo& Reflect(engine::TypeTag<EventPermeate>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<EventPermeate>("EventPermeate")
                                            .Base<engine::Behaviour>()
                                            .Field("target", &EventPermeate::target)
                                            .Register();
  return type;
}
