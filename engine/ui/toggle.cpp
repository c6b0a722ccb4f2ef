/*
 * Clicks and both setters meet in Set, which stores the value, updates the mark and then, if
 * asked, invokes the listeners.
 */
#include "engine/ui/toggle.h"

#include "engine/core/reflection_builder.h"

namespace engine::ui {

void Toggle::Set(bool value, bool notify) {
  if (value == m_isOn) return;
  // Stored and shown before the listeners run, so a listener that reads IsOn sees the new value
  // and one that sets it again returns above.
  m_isOn = value;
  ShowState();
  if (notify) onValueChanged.Invoke(value);
}

void Toggle::ShowState() {
  if (Graphic* mark = graphic.Get()) mark->SetEnabled(m_isOn);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left && IsInteractable()) SetIsOn(!m_isOn);
}

const TypeInfo& Reflect(TypeTag<Toggle>) {
  static const TypeInfo& type = TypeBuilder<Toggle>("engine.ui.Toggle")
                                    .Base<Selectable>()
                                    .Field("graphic", &Toggle::graphic)
                                    .Property("isOn", &Toggle::IsOn, &Toggle::SetIsOn)
                                    .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
                                    .Register();
  return type;
}

}  // namespace engine::ui
