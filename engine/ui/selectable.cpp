/*
 * Gates pointer input on IsInteractable: a left press sets the pressed flag, and a click reaches
 * onClick only through Press, which asks the same question, so a call from code obeys the same
 * rule as the pointer.
 */
#include "engine/ui/selectable.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(*GetSceneObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left && IsInteractable()) m_pressed = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  // Release does not ask IsInteractable: a control made non-interactable while held must still
  // drop its pressed flag.
  if (eventData.button == InputButton::Left) m_pressed = false;
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left) Press();
}

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

const TypeInfo& Reflect(TypeTag<Selectable>) {
  // The local static registers the type once, on the first call.
  static const TypeInfo& type = TypeBuilder<Selectable>("engine.ui.Selectable")
                                    .Base<Behaviour>()
                                    .Field("interactable", &Selectable::interactable)
                                    .Field("targetGraphic", &Selectable::targetGraphic)
                                    .Property("isPressed", &Selectable::IsPressed)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Button>) {
  static const TypeInfo& type =
      TypeBuilder<Button>("engine.ui.Button").Base<Selectable>().Method("Press", &Button::Press).Register();
  return type;
}

}  // namespace engine::ui
