#pragma once
// Selectable: the base of the controls, with the interactable flag and pressed state.
// Button: a click listener list. Each control is usable only when it is active, enabled,
// interactable and no canvas group above it forbids interaction. Main thread only.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // the graphic that shows the control's state

  bool IsInteractable() const;
  // Held down by the primary button (or a finger) right now.
  bool IsPressed() const { return m_pressed && IsActiveAndEnabled(); }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

 protected:
  Selectable() = default;
  void OnDisable() override { m_pressed = false; }

 private:
  bool m_pressed = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;
  // As a click would: calls the listeners when the button is usable.
  void Press();
};

const TypeInfo& Reflect(TypeTag<Selectable>);
const TypeInfo& Reflect(TypeTag<Button>);

}  // namespace engine::ui
