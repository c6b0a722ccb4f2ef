#pragma once
// UGUITool: wires a template's controls by name in one call each. Every operation looks the
// control up through binder.GetObj<T>(name); a null binder or a missing control (absent name,
// or bound to another kind) logs "<Op> Error, obj is null: " + name and returns null, with
// nothing else changed.
//
// Buttons and input fields keep their other listeners (binding twice calls both callbacks);
// drop-downs, toggles and sliders lose every listener first (only the last binding is heard).
// An empty callback still adds a listener that does nothing. A listener holds its control by
// Ref, so a control destroyed mid-call is skipped rather than touched. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/resources/prefab_binder.h"

class UGUITool {
 public:
  static engine::ui::Text* SetText(PrefabBinder* binder, std::string_view name, std::string text);
  // The callback receives the button's scene object.
  static engine::ui::Button* SetButton(PrefabBinder* binder, std::string_view name,
                                       std::function<void(engine::SceneObject*)> callback);
  // At the end of editing, with the edited text.
  static engine::ui::InputField* SetInputField(PrefabBinder* binder, std::string_view name,
                                               std::function<void(const std::string&)> callback);
  static engine::ui::Dropdown* SetDropDown(PrefabBinder* binder, std::string_view name,
                                           std::function<void(int)> callback);
  static engine::ui::Toggle* SetToggle(PrefabBinder* binder, std::string_view name,
                                       std::function<void(bool)> callback);
  static engine::ui::Slider* SetSlider(PrefabBinder* binder, std::string_view name,
                                       std::function<void(float)> callback);
};
