/*
 * Lets the script reach native components: a singleton by type name, the PrefabBinder on a scene
 * object, and the objects a binder holds by name. Incoming ids are resolved through ScriptObjects,
 * and results go back through HandToScript as an id plus a kind. The type names are compared as
 * exact text, so a component type becomes reachable only once it has a branch here.
 */
#include <mono/metadata/object.h>

#include <stdexcept>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/resources/prefab_binder.h"
#include "framework/scripthost/food_item.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"
#include "framework/timing/ienumerator_tool.h"

using engine::script::ToUtf8;

namespace {

int32_t FindComponentInstance(MonoString* typeName, int32_t* kind) {
  return GuardEngineCall([&] {
    std::string name = ToUtf8(typeName);
    // The singleton is looked up afresh on each call, so the native side keeps no pointer here
    // between calls.
    if (name == "IEnumeratorTool") return HandToScript(IEnumeratorTool::instance(), kind);
    throw std::invalid_argument("no component singleton " + name);
  });
}

int32_t PrefabBinderOf(int32_t sceneObjectId, int32_t* kind) {
  return GuardEngineCall(
      [&] { return HandToScript(ScriptObjects::Get<engine::SceneObject>(sceneObjectId)->GetComponent<PrefabBinder>(), kind); });
}

int32_t PrefabBinderGetObj(int32_t id, MonoString* nameText, MonoString* typeText, int32_t* kind) {
  return GuardEngineCall([&] {
    auto* binder = ScriptObjects::Get<PrefabBinder>(id);
    // A null name is looked up as the empty string.
    std::string name = nameText == nullptr ? "" : ToUtf8(nameText);
    std::string type = ToUtf8(typeText);
    // C++ templates need the type at compile time, so the script's type name is mapped to an
    // instantiation by hand. All branches store into this base pointer, which gives a single exit
    // below.
    engine::Object* found = nullptr;
    if (type == "Object") found = binder->GetObj(name);
    else if (type == "SceneObject") found = binder->GetObj<engine::SceneObject>(name);
    else if (type == "Component") found = binder->GetObj<engine::Component>(name);
    else if (type == "Transform") found = binder->GetObj<engine::Transform>(name);
    else if (type == "FoodItem") found = binder->GetObj<FoodItem>(name);
    else if (type == "PrefabBinder") found = binder->GetObj<PrefabBinder>(name);
    else if (type == "IEnumeratorTool") found = binder->GetObj<IEnumeratorTool>(name);
    else throw std::invalid_argument("PrefabBinder.GetObj<" + type + ">: " + type + " has no binding class");
    // The kind is reported next to the id, since the static type here is only engine::Object.
    return HandToScript(found, kind);
  });
}

}  // namespace

void RegisterComponentBindings() {
  engine::script::RegisterInternalCall("ComponentInstances::Find", reinterpret_cast<const void*>(&FindComponentInstance));
  engine::script::RegisterInternalCall("PrefabBinder::OfNative", reinterpret_cast<const void*>(&PrefabBinderOf));
  engine::script::RegisterInternalCall("PrefabBinder::GetObjNative", reinterpret_cast<const void*>(&PrefabBinderGetObj));
}
