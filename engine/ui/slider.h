#pragma once
// Slider: a value between minValue and maxValue (0..1 by default), set by pressing or dragging
// along its rect, or from code. Setting notifies the listeners only when the (clamped) value
// changes; SetValueWithoutNotify changes it silently; a non-finite value is refused with an
// error. The fill rect's anchors and the handle follow the value, so a slider doubles as a
// progress bar. Main thread only.

#include "engine/core/reflection.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  UIEvent<float> onValueChanged;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  float Value() const { return m_value; }
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // 0..1 between minValue and maxValue.
  float NormalizedValue() const;
  void SetNormalizedValue(float value);
  float MinValue() const { return m_minValue; }
  void SetMinValue(float value);
  float MaxValue() const { return m_maxValue; }
  void SetMaxValue(float value);
  bool WholeNumbers() const { return m_wholeNumbers; }
  void SetWholeNumbers(bool value);
  SliderDirection Direction() const { return m_direction; }
  void SetDirection(SliderDirection value);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }

 protected:
  void OnEnable() override { UpdateVisuals(); }

 private:
  void Set(float value, bool notify);
  float Clamp(float value) const;
  void UpdateVisuals();
  void UpdateFromPointer(const PointerEventData& eventData);
  int Axis() const;
  bool Reversed() const;

  float m_minValue = 0, m_maxValue = 1, m_value = 0;
  bool m_wholeNumbers = false;
  SliderDirection m_direction = SliderDirection::LeftToRight;
};

const TypeInfo& Reflect(TypeTag<SliderDirection>);
const TypeInfo& Reflect(TypeTag<Slider>);

}  // namespace engine::ui
