// The UI members a screen script sets first: graphics' colour and raycast flag, text layout,
// interactable controls, button clicks and value controls' changes, rect transforms, and the
// hierarchy order. Values reach here already checked by the binding assembly (finite, enum
// members in range).

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/script/internal_call.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_delegates.h"
#include "framework/scripthost/script_objects.h"

using engine::script::RegisterInternalCall;
using engine::script::ScriptDelegate;
using engine::ui::Graphic;
using engine::ui::RectTransform;

// Script passes these structs by reference and the functions below read and write them in place,
// so a size mismatch would corrupt the caller's memory. The asserts cover size only; the order of
// the fields has to agree as well.
static_assert(sizeof(engine::Color) == 4 * sizeof(float), "Ondrel.Engine.Color crosses by reference as four floats");
static_assert(sizeof(engine::ui::Rect) == 4 * sizeof(float), "Ondrel.Engine.Rect crosses by reference as four floats");
static_assert(sizeof(engine::Vector2) == 2 * sizeof(float), "Ondrel.Engine.Vector2 crosses by reference as two floats");

namespace {

// Shared ending for selector switches, giving messages such as "no text member 9". Being noreturn,
// it lets a default branch in a value-returning lambda end without a return statement.
[[noreturn]] void NoSuch(const char* what, int32_t which) {
  throw std::invalid_argument(std::string("no ") + what + " " + std::to_string(which));
}

// --- Ondrel.Engine.UI.Graphic

void GraphicGetColor(int32_t id, engine::Color* out) {
  // Copies the whole colour into the caller's struct, which is why the function returns void and
  // takes a pointer.
  GuardEngineCall([&] { *out = ScriptObjects::Get<Graphic>(id)->color; });
}
void GraphicSetColor(int32_t id, const engine::Color* value) {
  GuardEngineCall([&] { ScriptObjects::Get<Graphic>(id)->color = *value; });
}
MonoBoolean GraphicGetRaycastTarget(int32_t id) {
  // The explicit return type turns the flag into MonoBoolean; the other flag getters here do the
  // same.
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<Graphic>(id)->raycastTarget; });
}
void GraphicSetRaycastTarget(int32_t id, MonoBoolean value) {
  // Any nonzero byte counts as true, so the stored flag is a proper bool.
  GuardEngineCall([&] { ScriptObjects::Get<Graphic>(id)->raycastTarget = value != 0; });
}
void GraphicSetNativeSize(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<Graphic>(id)->SetNativeSize(); });
}

// --- Ondrel.Engine.UI.Image, RawImage

int32_t ImageGetType(int32_t id) {
  return GuardEngineCall([&] { return static_cast<int32_t>(ScriptObjects::Get<engine::ui::Image>(id)->type); });
}
void ImageSetType(int32_t id, int32_t type) {
  // The cast itself does not check the number; it relies on the binding assembly having refused
  // values outside the enum.
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::Image>(id)->type = static_cast<engine::ui::ImageType>(type); });
}
MonoBoolean ImageGetPreserveAspect(int32_t id) {
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<engine::ui::Image>(id)->preserveAspect; });
}
void ImageSetPreserveAspect(int32_t id, MonoBoolean value) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::Image>(id)->preserveAspect = value != 0; });
}
void RawImageGetUvRect(int32_t id, engine::ui::Rect* out) {
  GuardEngineCall([&] { *out = ScriptObjects::Get<engine::ui::RawImage>(id)->uvRect; });
}
void RawImageSetUvRect(int32_t id, const engine::ui::Rect* value) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::RawImage>(id)->uvRect = *value; });
}

// --- Ondrel.Engine.UI.Text

enum TextInt { FONT_SIZE = 0, ALIGNMENT, OVERFLOW, BEST_FIT, MIN_SIZE, MAX_SIZE };
// Only LINE_SPACING can be set, through TextSetLineSpacing; the two preferred sizes are results of
// method calls. That is why there is no float setter with a selector.
enum TextFloat { LINE_SPACING = 0, PREFERRED_WIDTH, PREFERRED_HEIGHT };

// One entry point for six members, picked by the TextInt number. Script uses the same numbers, so
// new members belong at the end of the enum. Enums are cast and the best-fit flag becomes 1 or 0:
// which 3 on a best-fit text returns 1.
int32_t TextGetInt(int32_t id, int32_t which) {
  return GuardEngineCall([&]() -> int32_t {
    const auto* text = ScriptObjects::Get<engine::ui::Text>(id);
    switch (which) {
      case FONT_SIZE: return text->fontSize;
      case ALIGNMENT: return static_cast<int32_t>(text->alignment);
      case OVERFLOW: return static_cast<int32_t>(text->horizontalOverflow);
      case BEST_FIT: return text->resizeTextForBestFit ? 1 : 0;
      case MIN_SIZE: return text->resizeTextMinSize;
      case MAX_SIZE: return text->resizeTextMaxSize;
      // NoSuch never returns, so no path leaves the lambda without a value.
      default: NoSuch("text member", which);
    }
  });
}
// Mirror of TextGetInt with the same selectors; a member added to one switch needs its case in the
// other. Sizes are stored as given, with no clamping or comparison of minimum and maximum here.
void TextSetInt(int32_t id, int32_t which, int32_t value) {
  GuardEngineCall([&] {
    auto* text = ScriptObjects::Get<engine::ui::Text>(id);
    switch (which) {
      case FONT_SIZE: text->fontSize = value; break;
      case ALIGNMENT: text->alignment = static_cast<engine::ui::TextAnchor>(value); break;
      case OVERFLOW: text->horizontalOverflow = static_cast<engine::ui::HorizontalWrapMode>(value); break;
      case BEST_FIT: text->resizeTextForBestFit = value != 0; break;
      case MIN_SIZE: text->resizeTextMinSize = value; break;
      case MAX_SIZE: text->resizeTextMaxSize = value; break;
      default: NoSuch("text member", which);
    }
  });
}
float TextGetFloat(int32_t id, int32_t which) {
  // The return type is deduced, so every case has to return the same type; a member of another
  // type would need a cast or an explicit return type.
  return GuardEngineCall([&] {
    const auto* text = ScriptObjects::Get<engine::ui::Text>(id);
    switch (which) {
      case LINE_SPACING: return text->lineSpacing;
      case PREFERRED_WIDTH: return text->PreferredWidth();
      case PREFERRED_HEIGHT: return text->PreferredHeight();
      default: NoSuch("text value", which);
    }
  });
}
void TextSetLineSpacing(int32_t id, float value) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::Text>(id)->lineSpacing = value; });
}

// --- Ondrel.Engine.UI.Selectable

MonoBoolean SelectableGetInteractable(int32_t id) {
  // Returns the control's stored flag, the one SelectableSetInteractable writes.
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<engine::ui::Selectable>(id)->interactable; });
}
void SelectableSetInteractable(int32_t id, MonoBoolean value) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::Selectable>(id)->interactable = value != 0; });
}
MonoBoolean SelectableIsInteractable(int32_t id) {
  // Asks the control's method instead of reading the flag, so script can tell the two answers
  // apart.
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<engine::ui::Selectable>(id)->IsInteractable(); });
}

// --- Script listeners on native events

// A script listener on a native listener list: its own type, so RemoveListener can tell the
// script's entries from the framework's and compare them with the delegate it is given.
template <class... Args>
struct ScriptListener {
  // The delegate stays reachable here after registration, which lets RemoveScriptListener compare
  // it with the one script passes.
  ScriptDelegate call;
  // Wraps each event argument as a script value, in order. A button click has no arguments and
  // produces an empty list; a slider change produces one float.
  void operator()(Args... args) const { CallOrThrow(call, {engine::script::Value(args)...}); }
};

// Delegate equality as C# defines it (same method on the same target, or equal invocation
// lists), asked of the runtime so bound and static methods, lambdas and multicasts all agree.
bool SameDelegate(MonoObject* held, MonoObject* given) {
  // Null equals nothing here, not even another null, so removing a null listener matches no entry.
  if (held == nullptr || given == nullptr) return false;
  // Looked up once, on the first comparison, as Object.Equals with one parameter.
  static MonoMethod* const s_equals = mono_class_get_method_from_name(mono_get_object_class(), "Equals", 1);
  // Resolves the override for the held object's class. Invoking the base method itself would
  // compare references, and two delegates created separately for the same method would count as
  // different.
  MonoMethod* equals = mono_object_get_virtual_method(held, s_equals);
  // For a reference-type parameter the runtime expects the object pointer itself in the array, not
  // a pointer to it.
  void* args[] = {given};
  // With this pointer supplied, an exception from Equals is stored here instead of propagating,
  // and the delegates count as unequal.
  MonoObject* error = nullptr;
  MonoObject* result = mono_runtime_invoke(equals, held, args, &error);
  // Equals returns a boxed bool. The error and null checks have to come before the unbox, which
  // needs a real object.
  return error == nullptr && result != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
}

// Stores the delegate as a ScriptListener, not a lambda: std::function::target can find an entry
// again only by its exact type. Args are deduced from the event, so adding and removing use the
// same type.
template <class... Args>
void AddScriptListener(engine::ui::UIEvent<Args...>& event, MonoObject* call) {
  ScriptDelegate d = AdaptScriptDelegate(call);
  // Refused at registration, where the script caller sees it, rather than when the event later
  // fires. Removing null, by contrast, just matches nothing.
  if (!d) throw std::invalid_argument("UIEvent.AddListener: the listener is null");
  event.AddListener(ScriptListener<Args...>{std::move(d)});
}
template <class... Args>
void RemoveScriptListener(engine::ui::UIEvent<Args...>& event, MonoObject* call) {
  // The predicate accepts every entry equal to the given delegate, so one that was added twice
  // matches twice. It captures the raw managed pointer, which is fine because the predicate is
  // used only during this call.
  event.RemoveListenersIf([call](const std::function<void(Args...)>& listener) {
    // target gives null for a callable of another type, so listeners added by native code are
    // passed over and stay registered.
    const auto* script = listener.template target<ScriptListener<Args...>>();
    return script != nullptr && SameDelegate(script->call.Object().Get(), call);
  });
}

// --- Ondrel.Engine.UI.ControlEvents: Button.onClick and the value controls' onValueChanged

enum ControlEvent { BUTTON_CLICK = 0, TOGGLE, SLIDER, DROPDOWN, SCROLL_RECT };

// Calls body with the event `which` of the control owner.
template <class Body>
void WithControlEvent(int32_t owner, int32_t which, Body&& body) {
  // The five events have different UIEvent types, so body must be a generic lambda and is compiled
  // once for each of them. The owner is looked up as the type that goes with the selector: SLIDER
  // expects the id of a Slider.
  switch (which) {
    case BUTTON_CLICK: body(ScriptObjects::Get<engine::ui::Button>(owner)->onClick); break;
    case TOGGLE: body(ScriptObjects::Get<engine::ui::Toggle>(owner)->onValueChanged); break;
    case SLIDER: body(ScriptObjects::Get<engine::ui::Slider>(owner)->onValueChanged); break;
    case DROPDOWN: body(ScriptObjects::Get<engine::ui::Dropdown>(owner)->onValueChanged); break;
    case SCROLL_RECT: body(ScriptObjects::Get<engine::ui::ScrollRect>(owner)->onValueChanged); break;
    default: NoSuch("control event", which);
  }
}

// A button click carries no value, so the boxed argument is ignored and may be null.
void InvokeBoxed(engine::ui::UIEvent<>& event, MonoObject*) { event.Invoke(); }
// The binding assembly boxes a value of the event's own type.
template <class T>
void InvokeBoxed(engine::ui::UIEvent<T>& event, MonoObject* boxed) {
  // Has to come before the unbox, which reads through the pointer.
  if (boxed == nullptr) throw std::invalid_argument("UIEvent.Invoke: no value");
  void* value = mono_object_unbox(boxed);
  // A boxed managed bool is read as MonoBoolean and compared with zero, so no C++ bool is ever
  // read from a raw byte. Other values, such as the slider's float, are read directly as the
  // event's type.
  if constexpr (std::is_same_v<T, bool>) event.Invoke(*static_cast<MonoBoolean*>(value) != 0);
  else event.Invoke(*static_cast<T*>(value));
}

void ControlEventAdd(int32_t owner, int32_t which, MonoObject* call) {
  // The generic lambda receives the event with its real type, from which AddScriptListener deduces
  // Args.
  GuardEngineCall([&] { WithControlEvent(owner, which, [&](auto& event) { AddScriptListener(event, call); }); });
}
void ControlEventRemove(int32_t owner, int32_t which, MonoObject* call) {
  GuardEngineCall([&] { WithControlEvent(owner, which, [&](auto& event) { RemoveScriptListener(event, call); }); });
}
// Unlike ControlEventRemove there is no check for ScriptListener, so entries added by the
// framework are cleared along with the script's.
void ControlEventClear(int32_t owner, int32_t which) {
  GuardEngineCall([&] { WithControlEvent(owner, which, [](auto& event) { event.RemoveAllListeners(); }); });
}
// Raises the event from script. The boxed value must be of exactly the event's type, since it is
// reinterpreted and not converted: an int boxed for the slider would be read as float bits.
void ControlEventInvoke(int32_t owner, int32_t which, MonoObject* boxed) {
  GuardEngineCall([&] { WithControlEvent(owner, which, [&](auto& event) { InvokeBoxed(event, boxed); }); });
}

// --- Ondrel.Engine.RectTransform

enum RectVector { ANCHORED_POSITION = 0, SIZE_DELTA, ANCHOR_MIN, ANCHOR_MAX, PIVOT, OFFSET_MIN, OFFSET_MAX };

// Selectors follow the RectVector order, so 0 is the anchored position and 6 is OffsetMax. An
// unknown one throws without touching out.
void RectGetVector(int32_t id, int32_t which, engine::Vector2* out) {
  GuardEngineCall([&] {
    const auto* rect = ScriptObjects::Get<RectTransform>(id);
    switch (which) {
      case ANCHORED_POSITION: *out = rect->AnchoredPosition(); break;
      case SIZE_DELTA: *out = rect->SizeDelta(); break;
      case ANCHOR_MIN: *out = rect->AnchorMin(); break;
      case ANCHOR_MAX: *out = rect->AnchorMax(); break;
      case PIVOT: *out = rect->Pivot(); break;
      case OFFSET_MIN: *out = rect->OffsetMin(); break;
      case OFFSET_MAX: *out = rect->OffsetMax(); break;
      default: NoSuch("rect transform vector", which);
    }
  });
}
// Same selectors as RectGetVector, so both switches have to change together. Values go through the
// rect transform's setters one vector at a time; script that changes several of them makes several
// calls.
void RectSetVector(int32_t id, int32_t which, const engine::Vector2* value) {
  GuardEngineCall([&] {
    auto* rect = ScriptObjects::Get<RectTransform>(id);
    switch (which) {
      case ANCHORED_POSITION: rect->SetAnchoredPosition(*value); break;
      case SIZE_DELTA: rect->SetSizeDelta(*value); break;
      case ANCHOR_MIN: rect->SetAnchorMin(*value); break;
      case ANCHOR_MAX: rect->SetAnchorMax(*value); break;
      case PIVOT: rect->SetPivot(*value); break;
      case OFFSET_MIN: rect->SetOffsetMin(*value); break;
      case OFFSET_MAX: rect->SetOffsetMax(*value); break;
      default: NoSuch("rect transform vector", which);
    }
  });
}
void RectGetRect(int32_t id, engine::ui::Rect* out) {
  // Returns the rectangle as a copy, so editing it in script does not change the transform.
  GuardEngineCall([&] { *out = ScriptObjects::Get<RectTransform>(id)->GetRect(); });
}
// axis is cast without a check here and has to be a RectAxis number already.
void RectSetSize(int32_t id, int32_t axis, float size) {
  GuardEngineCall([&] { ScriptObjects::Get<RectTransform>(id)->SetSizeWithCurrentAnchors(static_cast<engine::ui::RectAxis>(axis), size); });
}
void RectSetInsetAndSize(int32_t id, int32_t edge, float inset, float size) {
  GuardEngineCall([&] {
    // edge follows the same rule as axis in RectSetSize; inset and size are passed on unchanged.
    ScriptObjects::Get<RectTransform>(id)->SetInsetAndSizeFromParentEdge(static_cast<engine::ui::RectEdge>(edge), inset, size);
  });
}
void RectGetWorldCorner(int32_t id, int32_t index, engine::Vector3* out) {
  GuardEngineCall([&] {
    // Corners are numbered 0 to 3. The test guards the array access below: 4 throws "no rect
    // corner 4" and leaves out unwritten.
    if (index < 0 || index > 3) NoSuch("rect corner", index);
    *out = ScriptObjects::Get<RectTransform>(id)->GetWorldCorners()[static_cast<size_t>(index)];
  });
}

// --- Ondrel.Engine.Transform, SceneObject

void TransformSetParentKeeping(int32_t id, int32_t parentId, MonoBoolean worldPositionStays) {
  GuardEngineCall([&] {
    // Parent id 0 stands for no parent and skips the lookup; any other id must name a Transform.
    engine::Transform* parent = parentId == 0 ? nullptr : ScriptObjects::Get<engine::Transform>(parentId);
    // The flag is passed on as the second argument of SetParent, so script chooses for each call
    // whether the world position is kept.
    ScriptObjects::Get<engine::Transform>(id)->SetParent(parent, worldPositionStays != 0);
  });
}
int32_t TransformGetChild(int32_t id, int32_t index, int32_t* kind) {
  // The child goes back as an object handle through HandToScript, with kind passed along; the
  // index reaches GetChild as given.
  return GuardEngineCall([&] { return HandToScript(ScriptObjects::Get<engine::Transform>(id)->GetChild(index), kind); });
}
int32_t TransformGetSiblingIndex(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<engine::Transform>(id)->GetSiblingIndex(); });
}
void TransformSetSiblingIndex(int32_t id, int32_t index) {
  // The index is not clamped or checked here.
  GuardEngineCall([&] { ScriptObjects::Get<engine::Transform>(id)->SetSiblingIndex(index); });
}
MonoBoolean SceneObjectGetActiveInHierarchy(int32_t id) {
  // Asks about the object within its hierarchy, so the answer can depend on its parents as well.
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<engine::SceneObject>(id)->ActiveInHierarchy(); });
}

}  // namespace

// Makes this group callable from script. As the casts erase the signatures, parameter types and
// order must be kept in step with the script declarations by hand.
void RegisterUiControlsBindings() {
  struct Entry {
    const char* name;
    const void* fn;
  };
  // Some names end in Native while the function here does not, so search for the string, not the
  // function name, when tracing a script call. A function left out of the table still compiles but
  // cannot be called from script.
  const Entry entries[] = {
      {"Ondrel.Engine.UI.Graphic::GetColor", reinterpret_cast<const void*>(&GraphicGetColor)},
      {"Ondrel.Engine.UI.Graphic::SetColor", reinterpret_cast<const void*>(&GraphicSetColor)},
      {"Ondrel.Engine.UI.Graphic::GetRaycastTarget", reinterpret_cast<const void*>(&GraphicGetRaycastTarget)},
      {"Ondrel.Engine.UI.Graphic::SetRaycastTarget", reinterpret_cast<const void*>(&GraphicSetRaycastTarget)},
      {"Ondrel.Engine.UI.Graphic::SetNativeSizeNative", reinterpret_cast<const void*>(&GraphicSetNativeSize)},
      {"Ondrel.Engine.UI.Image::GetImageType", reinterpret_cast<const void*>(&ImageGetType)},
      {"Ondrel.Engine.UI.Image::SetImageType", reinterpret_cast<const void*>(&ImageSetType)},
      {"Ondrel.Engine.UI.Image::GetPreserveAspect", reinterpret_cast<const void*>(&ImageGetPreserveAspect)},
      {"Ondrel.Engine.UI.Image::SetPreserveAspect", reinterpret_cast<const void*>(&ImageSetPreserveAspect)},
      {"Ondrel.Engine.UI.RawImage::GetUvRect", reinterpret_cast<const void*>(&RawImageGetUvRect)},
      {"Ondrel.Engine.UI.RawImage::SetUvRect", reinterpret_cast<const void*>(&RawImageSetUvRect)},
      {"Ondrel.Engine.UI.Text::GetInt", reinterpret_cast<const void*>(&TextGetInt)},
      {"Ondrel.Engine.UI.Text::SetInt", reinterpret_cast<const void*>(&TextSetInt)},
      {"Ondrel.Engine.UI.Text::GetFloat", reinterpret_cast<const void*>(&TextGetFloat)},
      {"Ondrel.Engine.UI.Text::SetLineSpacing", reinterpret_cast<const void*>(&TextSetLineSpacing)},
      {"Ondrel.Engine.UI.Selectable::GetInteractable", reinterpret_cast<const void*>(&SelectableGetInteractable)},
      {"Ondrel.Engine.UI.Selectable::SetInteractable", reinterpret_cast<const void*>(&SelectableSetInteractable)},
      {"Ondrel.Engine.UI.Selectable::IsInteractableNative", reinterpret_cast<const void*>(&SelectableIsInteractable)},
      {"Ondrel.Engine.UI.ControlEvents::Add", reinterpret_cast<const void*>(&ControlEventAdd)},
      {"Ondrel.Engine.UI.ControlEvents::Remove", reinterpret_cast<const void*>(&ControlEventRemove)},
      {"Ondrel.Engine.UI.ControlEvents::Clear", reinterpret_cast<const void*>(&ControlEventClear)},
      {"Ondrel.Engine.UI.ControlEvents::Invoke", reinterpret_cast<const void*>(&ControlEventInvoke)},
      {"Ondrel.Engine.RectTransform::GetVector2", reinterpret_cast<const void*>(&RectGetVector)},
      {"Ondrel.Engine.RectTransform::SetVector2", reinterpret_cast<const void*>(&RectSetVector)},
      {"Ondrel.Engine.RectTransform::GetRect", reinterpret_cast<const void*>(&RectGetRect)},
      {"Ondrel.Engine.RectTransform::SetSize", reinterpret_cast<const void*>(&RectSetSize)},
      {"Ondrel.Engine.RectTransform::SetInsetAndSize", reinterpret_cast<const void*>(&RectSetInsetAndSize)},
      {"Ondrel.Engine.RectTransform::GetWorldCorner", reinterpret_cast<const void*>(&RectGetWorldCorner)},
      {"Ondrel.Engine.Transform::SetParentKeeping", reinterpret_cast<const void*>(&TransformSetParentKeeping)},
      {"Ondrel.Engine.Transform::GetChildNative", reinterpret_cast<const void*>(&TransformGetChild)},
      {"Ondrel.Engine.Transform::GetSiblingIndexNative", reinterpret_cast<const void*>(&TransformGetSiblingIndex)},
      {"Ondrel.Engine.Transform::SetSiblingIndexNative", reinterpret_cast<const void*>(&TransformSetSiblingIndex)},
      {"Ondrel.Engine.SceneObject::GetActiveInHierarchy", reinterpret_cast<const void*>(&SceneObjectGetActiveInHierarchy)},
  };
  for (const Entry& entry : entries) RegisterInternalCall(entry.name, entry.fn);
}
