/*
 * Keeps a number inside a range and mirrors it in the anchors of the fill and handle rects. Code,
 * pointer and range edits all lead to Set, which clamps, compares, stores, redraws and then
 * notifies. A pointer position becomes a 0..1 fraction of the track, which SetNormalizedValue maps
 * onto the range; NormalizedValue maps back for UpdateVisuals. The direction decides only the axis
 * and the end that counts as zero, so changing it leaves the value alone.
 */
#include "engine/ui/slider.h"

#include <cmath>
#include <string>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/rect_utility.h"

namespace engine::ui {

namespace {
// Returns true when the caller must stop. NaN has to be caught before Set goes on: std::clamp
// would pass it through, and as NaN equals nothing, the unchanged test would let it be stored and
// notified.
bool Refuse(const Slider& slider, const char* what, float value) {
  if (std::isfinite(value)) return false;
  Log::Error(std::string("Slider ") + what + " must be finite, got " + std::to_string(value),
             slider.GetSceneObject()->Path());
  return true;
}
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
}  // namespace

int Slider::Axis() const {
  return m_direction == SliderDirection::LeftToRight || m_direction == SliderDirection::RightToLeft ? 0 : 1;
}
bool Slider::Reversed() const {
  return m_direction == SliderDirection::RightToLeft || m_direction == SliderDirection::TopToBottom;
}

float Slider::Clamp(float value) const {
  // The ends are sorted because std::clamp needs low <= high, while minValue may lie above
  // maxValue: with 10 and 0, a value of 12 becomes 10.
  value = std::clamp(value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
  return m_wholeNumbers ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
  if (Refuse(*this, "value", value)) return;
  const float clamped = Clamp(value);
  if (clamped == m_value) return;
  m_value = clamped;
  // Storing and redrawing come before the listeners, so a listener that reads the slider sees the
  // new state.
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(m_value);
}

float Slider::NormalizedValue() const {
  // An empty range would divide by zero. A reversed range works, as both differences change sign:
  // from 10 down to 0, value 7 gives -3 / -10 = 0.3.
  if (m_maxValue == m_minValue) return 0;
  return Mathf::Clamp01((m_value - m_minValue) / (m_maxValue - m_minValue));
}

void Slider::SetNormalizedValue(float value) {
  if (Refuse(*this, "normalized value", value)) return;
  SetValue(m_minValue + (m_maxValue - m_minValue) * Mathf::Clamp01(value));
}

void Slider::SetMinValue(float value) {
  if (Refuse(*this, "minimum", value) || value == m_minValue) return;
  m_minValue = value;
  Set(m_value, true);
  // Needed even when Set returned early: at 0.5 in 0..1, a new minimum of -1 keeps the value but
  // moves its fraction from 0.5 to 0.75.
  UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
  if (Refuse(*this, "maximum", value) || value == m_maxValue) return;
  m_maxValue = value;
  Set(m_value, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
  if (value == m_wholeNumbers) return;
  m_wholeNumbers = value;
  // Turning rounding on can change the value, as from 2.6 to 3, and then notifies. The range is
  // the same, so an unchanged value needs no redraw.
  Set(m_value, true);
}

void Slider::SetDirection(SliderDirection value) {
  m_direction = value;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const int axis = Axis();
  const float n = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    Vector2 anchorMin{0, 0}, anchorMax{1, 1};
    // The fill spans its parent on the other axis and grows from the zero end: a fraction of 0.3
    // gives anchors 0..0.3, or 0.7..1 when reversed.
    if (Reversed()) {
      SetAxis(anchorMin, axis, 1 - n);
    } else {
      SetAxis(anchorMax, axis, n);
    }
    fill->SetAnchorMin(anchorMin);
    fill->SetAnchorMax(anchorMax);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vector2 anchorMin = handle->AnchorMin(), anchorMax = handle->AnchorMax();
    const float at = Reversed() ? 1 - n : n;
    // Both anchors meet at one point along the slider's axis; on the other axis they stay as laid
    // out.
    SetAxis(anchorMin, axis, at);
    SetAxis(anchorMax, axis, at);
    handle->SetAnchorMin(anchorMin);
    handle->SetAnchorMax(anchorMax);
  }
}

void Slider::UpdateFromPointer(const PointerEventData& eventData) {
  // The track is the handle's (or fill's) parent rect, else the slider's own.
  RectTransform* track = nullptr;
  // The handle's own rect cannot be the track, since it moves with the value.
  if (RectTransform* handle = handleRect.Get()) track = dynamic_cast<RectTransform*>(handle->Parent());
  if (track == nullptr)
    if (RectTransform* fill = fillRect.Get()) track = dynamic_cast<RectTransform*>(fill->Parent());
  if (track == nullptr) track = dynamic_cast<RectTransform*>(GetTransform());
  if (track == nullptr) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, eventData.position, eventData.pressEventCamera, local))
    return;
  const Rect r = track->GetRect();
  const int axis = Axis();
  const float span = axis == 0 ? r.width : r.height;
  if (span <= 0) return;
  float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / span;
  // On a track starting at -100 and 200 wide, local x -50 gives 0.25, or 0.75 when reversed.
  if (Reversed()) t = 1 - t;
  SetNormalizedValue(Mathf::Clamp01(t));
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  // The value jumps to the pointer on the press itself, without waiting for a drag.
  if (eventData.button == InputButton::Left && IsInteractable()) UpdateFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  // Asked on each drag event, so a slider made non-interactable midway stops following the
  // pointer.
  if (eventData.button == InputButton::Left && IsInteractable()) UpdateFromPointer(eventData);
}

const TypeInfo& Reflect(TypeTag<SliderDirection>) {
  static const TypeInfo& type = EnumBuilder<SliderDirection>("engine.ui.SliderDirection")
                                    .Entry("LeftToRight", SliderDirection::LeftToRight)
                                    .Entry("RightToLeft", SliderDirection::RightToLeft)
                                    .Entry("BottomToTop", SliderDirection::BottomToTop)
                                    .Entry("TopToBottom", SliderDirection::TopToBottom)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Slider>) {
  // Code that sets these one by one must set the range before the value: 50 set while the maximum
  // is still 1 is clamped to 1.
  static const TypeInfo& type = TypeBuilder<Slider>("engine.ui.Slider")
                                    .Base<Selectable>()
                                    .Field("fillRect", &Slider::fillRect)
                                    .Field("handleRect", &Slider::handleRect)
                                    .Property("direction", &Slider::Direction, &Slider::SetDirection)
                                    .Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
                                    .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
                                    .Property("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
                                    .Property("value", &Slider::Value, &Slider::SetValue)
                                    .Property("normalizedValue", &Slider::NormalizedValue, &Slider::SetNormalizedValue)
                                    .Transient()
                                    .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
                                    .Register();
  return type;
}

}  // namespace engine::ui
