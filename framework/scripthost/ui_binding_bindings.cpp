// The binding helpers, the value controls they return and the small widgets, for the script.
// Script callbacks held by native listeners are called inside the control's event, which logs
// whatever they raise and goes on with the next listener.

#include <mono/metadata/object.h>

#include <stdexcept>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/script/internal_call.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_delegates.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_values.h"
#include "framework/ui/binding/ugui_tool.h"
#include "framework/ui/binding/ui_event_listener.h"
#include "framework/ui/widgets/drag.h"
#include "framework/ui/widgets/rotary_table_panel.h"
#include "framework/ui/widgets/small_widgets.h"

using engine::script::NewManagedString;
using engine::script::RegisterInternalCall;
using engine::script::ScriptDelegate;
using engine::script::ToUtf8;

namespace {

// What a parameterless script wrapper reads back while its native event is being delivered:
// the edited text of an input field, or the pointer event of a listener.
const std::string* g_editedText = nullptr;
// Borrowed pointer, set only while a listener callback runs and null otherwise.
// PointerEventCurrent copies the fields out, so script never holds on to the native event.
const engine::ui::PointerEventData* g_pointerEvent = nullptr;

// Puts a value in one of the two slots above for the length of a native callback and puts the
// earlier value back on destruction, also when the script call throws. Nesting works because of
// this: if an edit of field A triggers an edit of field B, script reads B's text inside the inner
// callback and A's again once that returns.
template <class T>
struct CurrentScope {
  const T*& slot;
  const T* previous;
  // The initializer saves the old pointer before the body overwrites the slot; the other way round
  // the destructor would restore the new value and leave it dangling.
  CurrentScope(const T*& s, const T* value) : slot(s), previous(s) { slot = value; }
  ~CurrentScope() { slot = previous; }
};

// Keeps a null managed string away from ToUtf8, so callers can pass on an optional script argument
// directly.
std::string TextOrEmpty(MonoString* text) { return text == nullptr ? "" : ToUtf8(text); }

// --- UGUITool

enum BindOp { SET_TEXT = 0, SET_BUTTON, SET_INPUT_FIELD, SET_DROP_DOWN, SET_TOGGLE, SET_SLIDER };

// Wraps a one-argument script delegate as a native callback. It serves the dropdown (int), toggle
// (bool) and slider (float), whose new value is handed to script as an argument, unlike the input
// field's text, which script reads back through a slot.
template <class Value>
std::function<void(Value)> ValueCallback(const ScriptDelegate& d) {
  // No delegate gives an empty std::function rather than a lambda that would call nothing, so the
  // receiver can test for it.
  if (!d) return nullptr;
  // Captures the delegate by value: the callback outlives this call, and a reference would dangle.
  return [d](Value value) { CallOrThrow(d, {value}); };
}

// Single entry point for the six helpers, chosen by op, whose numbers follow the BindOp order.
// Only SET_TEXT reads text, and only the other five use callback. Each case returns through
// HandToScript, which also receives kind.
int32_t UGUIToolBind(int32_t binderId, MonoString* nameText, int32_t op, MonoString* text, MonoObject* callback,
                     int32_t* kind) {
  return GuardEngineCall([&]() -> int32_t {
    // FindOrNull and dynamic_cast let an unknown id, or an object of another type, become a null
    // binder. That null goes on to UGUITool instead of being refused here.
    auto* binder = dynamic_cast<PrefabBinder*>(ScriptObjects::FindOrNull(binderId));
    const std::string name = TextOrEmpty(nameText);
    ScriptDelegate d = AdaptScriptDelegate(callback);
    switch (op) {
      case SET_TEXT:
        return HandToScript(UGUITool::SetText(binder, name, TextOrEmpty(text)), kind);
      case SET_BUTTON: {
        // Stays empty when script passed no callback; SetButton is still called and its control
        // still handed back.
        std::function<void(engine::SceneObject*)> clicked;
        if (d) clicked = [d](engine::SceneObject* obj) { CallOrThrow(d, {ToScriptSceneObject(obj)}); };
        return HandToScript(UGUITool::SetButton(binder, name, std::move(clicked)), kind);
      }
      case SET_INPUT_FIELD: {
        std::function<void(const std::string&)> edited;
        if (d) {
          edited = [d](const std::string& value) {
            // The slot has to be filled before the call, since the delegate gets no argument and
            // fetches the text through UGUIToolEditedText. The scope lives until CallOrThrow has
            // returned, and value need not outlive it.
            CurrentScope<std::string> scope(g_editedText, &value);
            CallOrThrow(d);
          };
        }
        return HandToScript(UGUITool::SetInputField(binder, name, std::move(edited)), kind);
      }
      case SET_DROP_DOWN:
        return HandToScript(UGUITool::SetDropDown(binder, name, ValueCallback<int>(d)), kind);
      case SET_TOGGLE:
        return HandToScript(UGUITool::SetToggle(binder, name, ValueCallback<bool>(d)), kind);
      case SET_SLIDER:
        return HandToScript(UGUITool::SetSlider(binder, name, ValueCallback<float>(d)), kind);
      default:
        // Reached by any op outside 0 to 5, for example "UGUITool: unknown binding 6".
        throw std::invalid_argument("UGUITool: unknown binding " + std::to_string(op));
    }
  });
}

MonoString* UGUIToolEditedText() {
  // Copies the text into a new managed string, so script may keep it after the edit callback ends.
  // Outside an edit the slot is null and a fixed literal is returned, where PointerEventCurrent
  // throws instead.
  return GuardEngineCall([] { return NewManagedString(g_editedText == nullptr ? "" : *g_editedText); });
}

// --- Toggle, Slider, InputField, Dropdown

MonoBoolean ToggleGetIsOn(int32_t id) {
  // The return type is written out so that the lambda yields the runtime's MonoBoolean instead of
  // a type deduced from IsOn.
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<engine::ui::Toggle>(id)->IsOn(); });
}
void ToggleSetIsOn(int32_t id, MonoBoolean value) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::Toggle>(id)->SetIsOn(value != 0); });
}
float SliderGetValue(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<engine::ui::Slider>(id)->Value(); });
}
void SliderSetValue(int32_t id, float value) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::Slider>(id)->SetValue(value); });
}
MonoString* InputFieldGetText(int32_t id) {
  return GuardEngineCall([&] { return NewManagedString(ScriptObjects::Get<engine::ui::InputField>(id)->GetText()); });
}
void InputFieldSetText(int32_t id, MonoString* text) {
  // A null string from script goes through TextOrEmpty, so clearing a field with null does not
  // reach ToUtf8.
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::InputField>(id)->SetText(TextOrEmpty(text)); });
}
int32_t DropdownGetValue(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<engine::ui::Dropdown>(id)->Value(); });
}
void DropdownSetValue(int32_t id, int32_t value) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::Dropdown>(id)->SetValue(value); });
}

// --- UIEventListener and PointerEventData

int32_t ListenerGet(int32_t sceneObjectId, int32_t* kind) {
  // Takes a scene object's id, not a listener's; the id handed back is the one ListenerSetCallback
  // expects.
  return GuardEngineCall(
      [&] { return HandToScript(UIEventListener::Get(*ScriptObjects::Get<engine::SceneObject>(sceneObjectId)), kind); });
}

// Assigns one of the listener's six callbacks. This replaces whatever the field held, so there is
// one script callback per slot, and a null delegate empties the field.
void ListenerSetCallback(int32_t id, int32_t slot, MonoObject* callback) {
  GuardEngineCall([&] {
    auto* listener = ScriptObjects::Get<UIEventListener>(id);
    // The order is the slot numbering script relies on: 0 is EBeginDrag, 3 is EOnPointerClick, 5
    // is EOnPointerUp. Reordering the entries would silently attach callbacks to other events.
    UIEventListener::Callback* fields[] = {&listener->EBeginDrag,      &listener->EOnDrag,        &listener->EOnEndDrag,
                                           &listener->EOnPointerClick, &listener->EOnPointerDown, &listener->EOnPointerUp};
    // Checked before the delegate is adapted, so a bad slot such as 6 leaves the listener's
    // callbacks as they were.
    if (slot < 0 || slot >= static_cast<int32_t>(std::size(fields)))
      throw std::invalid_argument("UIEventListener: unknown callback " + std::to_string(slot));
    ScriptDelegate d = AdaptScriptDelegate(callback);
    UIEventListener::Callback forward;
    if (d) {
      forward = [d](engine::ui::PointerEventData& eventData) {
        // Publishes the event for this call only; the delegate is called without arguments and
        // reads it through PointerEventCurrent.
        CurrentScope<engine::ui::PointerEventData> scope(g_pointerEvent, &eventData);
        CallOrThrow(d);
      };
    }
    *fields[slot] = std::move(forward);
  });
}

void PointerEventCurrent(int32_t* pointerId, engine::Vector2* position, engine::Vector2* delta,
                         engine::Vector2* pressPosition) {
  GuardEngineCall([&] {
    // Throws before any output is written. Script therefore has to read the event inside the
    // callback, not later, for instance from a coroutine or a stored reference.
    if (g_pointerEvent == nullptr) throw std::logic_error("no pointer event is being delivered");
    *pointerId = g_pointerEvent->pointerId;
    *position = g_pointerEvent->position;
    *delta = g_pointerEvent->delta;
    *pressPosition = g_pointerEvent->pressPosition;
  });
}

// --- Drag, RotaryTablePanel, CameraCol, InputUtils

int32_t WidgetOf(int32_t sceneObjectId, MonoString* typeText, int32_t* kind) {
  // Looks a widget up by type name on a scene object. A new widget type needs its own branch here,
  // as the component type is fixed at compile time.
  return GuardEngineCall([&] {
    auto* obj = ScriptObjects::Get<engine::SceneObject>(sceneObjectId);
    const std::string type = ToUtf8(typeText);
    // Typed as the common base so both branches can share one HandToScript call. It may still be
    // null there if the object has no such component.
    engine::Object* found = nullptr;
    if (type == "Drag") found = obj->GetComponent<Drag>();
    else if (type == "RotaryTablePanel") found = obj->GetComponent<RotaryTablePanel>();
    else throw std::invalid_argument("no widget lookup for " + type);
    return HandToScript(found, kind);
  });
}

void DragOnInit(int32_t id, int32_t transformId) {
  GuardEngineCall([&] {
    // Id 0 is script's way to pass no transform; it becomes nullptr without a lookup.
    ScriptObjects::Get<Drag>(id)->OnInit(
        transformId == 0 ? nullptr : ScriptObjects::Get<engine::Transform>(transformId));
  });
}
void DragSetIsRaycast(int32_t id, MonoBoolean flag) {
  GuardEngineCall([&] { ScriptObjects::Get<Drag>(id)->SetIsRaycast(flag != 0); });
}
void DragSetPosandParent(int32_t transId, int32_t parentId) {
  GuardEngineCall([&] {
    // A static call on Drag, so script passes the moved transform's id and no Drag id. Parent id 0
    // means a null parent.
    Drag::SetPosandParent(ScriptObjects::Get<engine::Transform>(transId),
                          parentId == 0 ? nullptr : ScriptObjects::Get<engine::Transform>(parentId));
  });
}

void WheelOnClickDrawFun(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<RotaryTablePanel>(id)->OnClickDrawFun(); });
}
void WheelSetHaloPos(int32_t id, int32_t index) {
  GuardEngineCall([&] { ScriptObjects::Get<RotaryTablePanel>(id)->SetHaloPos(index); });
}
// haloIndex, rewardIndex, isOnClickPlaying, drawEnd.
void WheelState(int32_t id, int32_t* haloIndex, int32_t* rewardIndex, MonoBoolean* playing, MonoBoolean* ended) {
  GuardEngineCall([&] {
    // Reads all four fields in one crossing, so script gets a matching set rather than values from
    // separate calls.
    const RotaryTablePanel* wheel = ScriptObjects::Get<RotaryTablePanel>(id);
    *haloIndex = wheel->haloIndex;
    *rewardIndex = wheel->rewardIndex;
    *playing = wheel->isOnClickPlaying;
    *ended = wheel->drawEnd;
  });
}

int32_t CameraColInstance(int32_t* kind) {
  // Needs no id, and supplies the one that the other CameraCol calls take.
  return GuardEngineCall([&] { return HandToScript(CameraCol::Instance(), kind); });
}
void CameraColSetCameraPos(int32_t id, float x) {
  GuardEngineCall([&] { ScriptObjects::Get<CameraCol>(id)->SetCameraPos(x); });
}
float CameraColGetWealth(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<CameraCol>(id)->wealth; });
}
void CameraColSetWealth(int32_t id, float value) {
  GuardEngineCall([&] { ScriptObjects::Get<CameraCol>(id)->wealth = value; });
}

void InputUtilsDisable() {
  GuardEngineCall([] { InputUtils::DisablePlayerInput(); });
}
void InputUtilsEnable() {
  GuardEngineCall([] { InputUtils::EnablePlayerInput(); });
}

}  // namespace

// Publishes the functions above under the names script declares. The casts to const void* drop the
// signatures, so the compiler cannot notice a mismatch: changing a parameter here means changing
// the script declaration as well.
void RegisterUiBindingBindings() {
  struct Entry {
    const char* name;
    const void* fn;
  };
  // The table is local, but the names are string literals and the functions are static code, so
  // the pointers passed on stay valid after it is gone.
  const Entry entries[] = {
      {"UGUITool::BindNative", reinterpret_cast<const void*>(&UGUIToolBind)},
      {"UGUITool::EditedText", reinterpret_cast<const void*>(&UGUIToolEditedText)},
      {"Ondrel.Engine.UI.Toggle::GetIsOn", reinterpret_cast<const void*>(&ToggleGetIsOn)},
      {"Ondrel.Engine.UI.Toggle::SetIsOn", reinterpret_cast<const void*>(&ToggleSetIsOn)},
      {"Ondrel.Engine.UI.Slider::GetValue", reinterpret_cast<const void*>(&SliderGetValue)},
      {"Ondrel.Engine.UI.Slider::SetValue", reinterpret_cast<const void*>(&SliderSetValue)},
      {"Ondrel.Engine.UI.InputField::GetText", reinterpret_cast<const void*>(&InputFieldGetText)},
      {"Ondrel.Engine.UI.InputField::SetText", reinterpret_cast<const void*>(&InputFieldSetText)},
      {"Ondrel.Engine.UI.Dropdown::GetValue", reinterpret_cast<const void*>(&DropdownGetValue)},
      {"Ondrel.Engine.UI.Dropdown::SetValue", reinterpret_cast<const void*>(&DropdownSetValue)},
      {"UIEventListener::GetNative", reinterpret_cast<const void*>(&ListenerGet)},
      {"UIEventListener::SetCallback", reinterpret_cast<const void*>(&ListenerSetCallback)},
      {"UIEventListener::CurrentEventNative", reinterpret_cast<const void*>(&PointerEventCurrent)},
      {"UiWidgets::OfNative", reinterpret_cast<const void*>(&WidgetOf)},
      {"Drag::OnInitNative", reinterpret_cast<const void*>(&DragOnInit)},
      {"Drag::SetIsRaycastNative", reinterpret_cast<const void*>(&DragSetIsRaycast)},
      {"Drag::SetPosandParentNative", reinterpret_cast<const void*>(&DragSetPosandParent)},
      {"RotaryTablePanel::OnClickDrawFunNative", reinterpret_cast<const void*>(&WheelOnClickDrawFun)},
      {"RotaryTablePanel::SetHaloPosNative", reinterpret_cast<const void*>(&WheelSetHaloPos)},
      {"RotaryTablePanel::StateNative", reinterpret_cast<const void*>(&WheelState)},
      {"CameraCol::InstanceNative", reinterpret_cast<const void*>(&CameraColInstance)},
      {"CameraCol::SetCameraPosNative", reinterpret_cast<const void*>(&CameraColSetCameraPos)},
      {"CameraCol::GetWealth", reinterpret_cast<const void*>(&CameraColGetWealth)},
      {"CameraCol::SetWealth", reinterpret_cast<const void*>(&CameraColSetWealth)},
      {"InputUtils::DisablePlayerInput", reinterpret_cast<const void*>(&InputUtilsDisable)},
      {"InputUtils::EnablePlayerInput", reinterpret_cast<const void*>(&InputUtilsEnable)},
  };
  for (const Entry& e : entries) RegisterInternalCall(e.name, e.fn);
}
