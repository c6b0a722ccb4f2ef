/*
 * Looks up UI controls by name in a prefab binder and sets their text or connects a callback.
 * Every setter goes through the same lookup, which logs a failure, and returns the control, or
 * null when it was not found. Callbacks are wrapped so that they run only while their control
 * exists. Dropdown, toggle and slider drop their earlier listeners first, whereas button and input
 * field add to them.
 */
#include "framework/ui/binding/ugui_tool.h"

#include <utility>

#include "engine/core/ref.h"
#include "framework/core/game_logger.h"

namespace {

// A null binder is treated like an unknown name: both log the error text followed by the name, and
// give null. The text therefore has to end with its own separator.
template <class T>
T* Find(PrefabBinder* binder, std::string_view name, std::string_view errorText) {
  T* found = binder == nullptr ? nullptr : binder->GetObj<T>(name);
  if (found == nullptr) GameLogger::LogError(std::string(errorText) + std::string(name));
  return found;
}

// The listener for a value event: the caller's callback, while the control lives.
template <class Control, class Value>
auto Forward(Control* control, std::function<void(Value)> callback) {
  // The control is held through a Ref and tested on every event, and an empty callback is accepted
  // and does nothing.
  return [target = engine::Ref<Control>(control), callback = std::move(callback)](Value value) {
    if (target != nullptr && callback) callback(value);
  };
}

}  // namespace

engine::ui::Text* UGUITool::SetText(PrefabBinder* binder, std::string_view name, std::string text) {
  auto* label = Find<engine::ui::Text>(binder, name, "SetText Error, obj is null: ");
  if (label != nullptr) label->SetText(std::move(text));
  return label;
}

engine::ui::Button* UGUITool::SetButton(PrefabBinder* binder, std::string_view name,
                                        std::function<void(engine::SceneObject*)> callback) {
  auto* button = Find<engine::ui::Button>(binder, name, "SetButton Error, obj is null: ");
  if (button == nullptr) return nullptr;
  // The click event carries no value, so Forward does not fit and the button's scene object is
  // passed instead. Listeners add up: two calls with different callbacks run both on one click.
  button->onClick.AddListener([target = engine::Ref<engine::ui::Button>(button), callback = std::move(callback)] {
    if (target != nullptr && callback) callback(target->GetSceneObject());
  });
  return button;
}

engine::ui::InputField* UGUITool::SetInputField(PrefabBinder* binder, std::string_view name,
                                                std::function<void(const std::string&)> callback) {
  auto* field = Find<engine::ui::InputField>(binder, name, "SetInputField Error, obj is null: ");
  if (field == nullptr) return nullptr;
  // Value is a const reference here, so the wrapper hands the text on without copying it.
  field->onEndEdit.AddListener(Forward<engine::ui::InputField, const std::string&>(field, std::move(callback)));
  return field;
}

engine::ui::Dropdown* UGUITool::SetDropDown(PrefabBinder* binder, std::string_view name,
                                            std::function<void(int)> callback) {
  auto* dropdown = Find<engine::ui::Dropdown>(binder, name, "SetDropDown Error, obj is null: ");
  if (dropdown == nullptr) return nullptr;
  // Clears listeners added elsewhere too, so the last call wins. Passing an empty callback leaves
  // the dropdown with no effective listener.
  dropdown->onValueChanged.RemoveAllListeners();
  dropdown->onValueChanged.AddListener(Forward(dropdown, std::move(callback)));
  return dropdown;
}

engine::ui::Toggle* UGUITool::SetToggle(PrefabBinder* binder, std::string_view name,
                                        std::function<void(bool)> callback) {
  auto* toggle = Find<engine::ui::Toggle>(binder, name, "SetToggle Error, obj is null: ");
  if (toggle == nullptr) return nullptr;
  toggle->onValueChanged.RemoveAllListeners();
  toggle->onValueChanged.AddListener(Forward(toggle, std::move(callback)));
  return toggle;
}

engine::ui::Slider* UGUITool::SetSlider(PrefabBinder* binder, std::string_view name,
                                        std::function<void(float)> callback) {
  auto* slider = Find<engine::ui::Slider>(binder, name, "SetSlider Error, obj is null: ");
  if (slider == nullptr) return nullptr;
  slider->onValueChanged.RemoveAllListeners();
  slider->onValueChanged.AddListener(Forward(slider, std::move(callback)));
  return slider;
}
