#pragma once
// EventPermeate: sits on a guide mask and hands the presses, releases and clicks the mask
// catches on to its target, when the target lies under the pointer; elsewhere the mask
// swallows them. Main thread only.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"

class EventPermeate : public engine::Behaviour,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler,
                      public engine::ui::IPointerClickHandler {
 public:
  engine::Ref<engine::SceneObject> target;

  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData& eventData) override;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

 private:
  // Raycasts everything under the pointer and executes `kind` on the target at its first
  // appearance in the results; nothing when it is not there.
  void PassOn(engine::ui::PointerEventData& eventData, engine::ui::PointerEventKind kind);

  std::vector<engine::ui::RaycastResult> m_results;
};

const engine::TypeInfo& Reflect(engine::TypeTag<EventPermeate>);
