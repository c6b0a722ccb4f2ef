#pragma once
// Toggle: an on/off control; a click flips it. Setting the value notifies the listeners only
// when it changes; SetIsOnWithoutNotify changes it silently. The `graphic` (a check mark) is
// shown while on. Main thread only.

#include "engine/core/reflection.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<bool> onValueChanged;
  Ref<Graphic> graphic;

  bool IsOn() const { return m_isOn; }
  void SetIsOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }

  void OnPointerClick(PointerEventData& eventData) override;

 protected:
  void OnEnable() override { ShowState(); }

 private:
  void Set(bool value, bool notify);
  void ShowState();

  bool m_isOn = true;
};

const TypeInfo& Reflect(TypeTag<Toggle>);

}  // namespace engine::ui
