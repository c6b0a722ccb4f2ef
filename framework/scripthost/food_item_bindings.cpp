/*
 * Lets the script read, write and search FoodItem components through internal calls that name
 * objects by integer id. ScriptObjects turns an id into the native object, and Register gives an
 * object the id that goes back. The image fields share one getter and setter, and so do the number
 * fields, with a selector choosing the field.
 */
#include <mono/metadata/object.h>

#include <stdexcept>

#include "engine/core/scene_object.h"
#include "framework/scripthost/food_item.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_delegates.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_values.h"

using engine::script::Value;

namespace {

// Returns a reference into the item, so one selector serves both reading and assigning. An unknown
// selector throws before a field is touched.
engine::Ref<engine::Component>& Image(FoodItem* item, int32_t which) {
  switch (which) {
    case 0: return item->m_ShadowImage;
    case 1: return item->m_FoodImage;
    default: throw std::invalid_argument("no food item image " + std::to_string(which));
  }
}

// The selectors must agree with those the script passes: SetInt(id, 2, 7), for example, stores 7
// in ID. Renumbering a case would silently redirect existing callers.
int& Number(FoodItem* item, int32_t which) {
  switch (which) {
    case 0: return item->foodLevel;
    case 1: return item->indexData;
    case 2: return item->ID;
    case 3: return item->formulaSuccefulID;
    default: throw std::invalid_argument("no food item number " + std::to_string(which));
  }
}

int32_t GetImage(int32_t id, int32_t which, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(Image(ScriptObjects::Get<FoodItem>(id), which).Get(), kind); });
}
void SetImage(int32_t id, int32_t which, int32_t componentId) {
  GuardEngineCall([&] {
    // Id 0 means no component and clears the field.
    engine::Component* image = componentId == 0 ? nullptr : ScriptObjects::Get<engine::Component>(componentId);
    Image(ScriptObjects::Get<FoodItem>(id), which) = image;
  });
}
MonoString* GetText(int32_t id) {
  return GuardEngineCall([&] { return engine::script::NewManagedString(ScriptObjects::Get<FoodItem>(id)->foodType); });
}
void SetText(int32_t id, MonoString* value) {
  // A null managed string is stored as empty text, so the two cannot be told apart when read back.
  GuardEngineCall([&] { ScriptObjects::Get<FoodItem>(id)->foodType = value == nullptr ? "" : engine::script::ToUtf8(value); });
}
int32_t GetInt(int32_t id, int32_t which) {
  return GuardEngineCall([&] { return Number(ScriptObjects::Get<FoodItem>(id), which); });
}
void SetInt(int32_t id, int32_t which, int32_t value) {
  GuardEngineCall([&] { Number(ScriptObjects::Get<FoodItem>(id), which) = value; });
}
int32_t Of(int32_t sceneObjectId) {
  return GuardEngineCall(
      [&] { return ScriptObjects::Register(ScriptObjects::Get<engine::SceneObject>(sceneObjectId)->GetComponent<FoodItem>()); });
}
// Returns the id of the first item, in creation order, that the script's predicate accepts, or 0
// when none does.
int32_t Find(MonoObject* match) {
  return GuardEngineCall([&]() -> int32_t {
    engine::script::ScriptDelegate predicate = AdaptScriptDelegate(match);
    if (!predicate) throw std::invalid_argument("food item lookup without a predicate");
    // Live returns a copy, so a predicate that creates or destroys items cannot invalidate this
    // loop. Items created meanwhile are not visited.
    for (const engine::Ref<FoodItem>& item : FoodItem::Live()) {
      // An earlier predicate call may have destroyed this item.
      if (item.Get() == nullptr) continue;
      const Value args[] = {ScriptObjects::Register(item.Get())};
      // The predicate is given the object that the script's static Wrap makes from the id, not the
      // id itself.
      Value wrapped = ValueOrThrow(HotFixMgr::Instance()->appdomain->InvokeStatic("FoodItem", "Wrap", args));
      // The item is checked again after the call, since the predicate may accept it and destroy it
      // too; the search then moves on.
      if (std::get<bool>(CallOrThrow(predicate, {wrapped})) && item.Get() != nullptr) return ScriptObjects::Register(item.Get());
    }
    return 0;
  });
}

}  // namespace

void RegisterFoodItemBindings() {
  struct Entry {
    const char* name;
    const void* fn;
  };
  const Entry entries[] = {
      {"FoodItem::GetImage", reinterpret_cast<const void*>(&GetImage)},
      {"FoodItem::SetImage", reinterpret_cast<const void*>(&SetImage)},
      {"FoodItem::GetText", reinterpret_cast<const void*>(&GetText)},
      {"FoodItem::SetText", reinterpret_cast<const void*>(&SetText)},
      {"FoodItem::GetInt", reinterpret_cast<const void*>(&GetInt)},
      {"FoodItem::SetInt", reinterpret_cast<const void*>(&SetInt)},
      {"FoodItem::OfNative", reinterpret_cast<const void*>(&Of)},
      {"FoodItem::FindNative", reinterpret_cast<const void*>(&Find)},
  };
  for (const Entry& entry : entries) engine::script::RegisterInternalCall(entry.name, entry.fn);
}
