/*
 * Gives the script access to engine objects, scene objects, components, transforms and time
 * through Mono internal calls. The script holds integer ids; each function resolves its id with
 * ScriptObjects::Get, does the engine call inside GuardEngineCall and returns a value, a string or
 * another id. Vectors cross by pointer, and small selector numbers let one function serve several
 * properties. RegisterEngineBindings connects the functions to their script names before the
 * script uses them.
 */
#include <mono/metadata/object.h>

#include "engine/assets/asset.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_sprite.h"

using engine::script::NewManagedString;
using engine::script::RegisterInternalCall;
using engine::script::ToUtf8;

// The transform functions read and write the script's struct directly through a pointer. Padding
// or a fourth component on the native side would make them touch memory past the script's three
// floats, so the build stops instead.
static_assert(sizeof(engine::Vector3) == 3 * sizeof(float), "Ondrel.Engine.Vector3 crosses by reference as three floats");

namespace {

// --- NativeObjects
MonoObject* FindProxy(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::ProxyOf(id); });
}
void KeepProxy(int32_t id, MonoObject* proxy) {
  GuardEngineCall([&] { ScriptObjects::KeepProxy(id, proxy); });
}

// --- Ondrel.Engine.Object
MonoString* ObjectGetName(int32_t id) {
  return GuardEngineCall([&] { return NewManagedString(ScriptObjects::Get<engine::Object>(id)->Name()); });
}
void ObjectSetName(int32_t id, MonoString* name) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::Object>(id)->SetName(ToUtf8(name)); });
}
MonoBoolean ObjectIsAlive(int32_t id) {
  return GuardEngineCall([&]() -> MonoBoolean {
    // A dead object is an expected answer here, so that one exception is caught inside the guard
    // and becomes false. Other exceptions still reach GuardEngineCall.
    try {
      return ScriptObjects::Get<engine::Object>(id) != nullptr;
    } catch (const engine::script::DeadObjectError&) {
      return false;
    }
  });
}
void ObjectDestroy(int32_t id) {
  GuardEngineCall([&] {
    // Resolved as the base type, so the id may stand for any kind of object. Something that is not
    // an Asset, such as a scene object, makes the dynamic_cast give null and goes straight on to
    // Destroy.
    engine::Object* object = ScriptObjects::Get<engine::Object>(id);
    // A cached asset is shared by every later load; destroying it would break them all.
    if (auto* asset = dynamic_cast<engine::Asset*>(object); asset && !IsOwnedByScript(*asset))
      throw std::invalid_argument("Object.Destroy: the asset '" + asset->AssetPath() +
                                  "' is shared by the asset cache; only textures the script made or was handed can be destroyed");
    engine::Destroy(object);
  });
}

// --- Ondrel.Engine.SceneObject
int32_t SceneObjectCreate(MonoString* name) {
  // The result is known to be a scene object, so only the id is returned, without the kind that
  // HandToScript reports elsewhere.
  return GuardEngineCall([&] { return ScriptObjects::Register(engine::SceneObject::Create(ToUtf8(name))); });
}
int32_t SceneObjectFind(MonoString* nameOrPath) {
  return GuardEngineCall([&] { return ScriptObjects::Register(engine::SceneObject::Find(ToUtf8(nameOrPath))); });
}
int32_t SceneObjectGetTransform(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(ScriptObjects::Get<engine::SceneObject>(id)->GetTransform(), kind); });
}
MonoBoolean SceneObjectGetActive(int32_t id) {
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<engine::SceneObject>(id)->ActiveSelf(); });
}
void SceneObjectSetActive(int32_t id, MonoBoolean active) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::SceneObject>(id)->SetActive(active != 0); });
}

// --- Ondrel.Engine.Component
int32_t ComponentGetSceneObject(int32_t id) {
  // The component's id is resolved first and its owner is then registered under an id of its own,
  // so the script can use the result like one from SceneObjectFind.
  return GuardEngineCall(
      [&] { return ScriptObjects::Register(ScriptObjects::Get<engine::Component>(id)->GetSceneObject()); });
}

// --- Ondrel.Engine.Transform
void TransformGetVector(int32_t id, int32_t which, engine::Vector3* out) {
  GuardEngineCall([&] {
    auto* transform = ScriptObjects::Get<engine::Transform>(id);
    // The selector is 0 for position, 1 for local position and 2 for local scale.
    // TransformSetVector uses the same numbers, so the two switches and the script's constants
    // have to change together.
    switch (which) {
      case 0: *out = transform->Position(); break;
      case 1: *out = transform->LocalPosition(); break;
      case 2: *out = transform->LocalScale(); break;
      // An unknown selector throws before anything is written, so with 3, for instance, *out keeps
      // its old content.
      default: throw std::invalid_argument("no transform vector " + std::to_string(which));
    }
  });
}
// The vector is read through the pointer during the call and the pointer is not kept, so the
// script's struct need only live that long.
void TransformSetVector(int32_t id, int32_t which, const engine::Vector3* value) {
  GuardEngineCall([&] {
    auto* transform = ScriptObjects::Get<engine::Transform>(id);
    switch (which) {
      case 0: transform->SetPosition(*value); break;
      case 1: transform->SetLocalPosition(*value); break;
      case 2: transform->SetLocalScale(*value); break;
      default: throw std::invalid_argument("no transform vector " + std::to_string(which));
    }
  });
}
int32_t TransformGetParent(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(ScriptObjects::Get<engine::Transform>(id)->Parent(), kind); });
}
void TransformSetParent(int32_t id, int32_t parentId) {
  GuardEngineCall([&] {
    // Id 0 means no parent and becomes a null pointer without a lookup. The parent is resolved
    // before SetParent runs, so a bad parent id throws while the child still has its old parent.
    engine::Transform* parent = parentId == 0 ? nullptr : ScriptObjects::Get<engine::Transform>(parentId);
    ScriptObjects::Get<engine::Transform>(id)->SetParent(parent);
  });
}
int32_t TransformGetChildCount(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<engine::Transform>(id)->ChildCount(); });
}

// --- Ondrel.Engine.Time
float TimeGet(int32_t which) {
  // The lambda's return type is deduced, so each case has to return the same type. A value that is
  // not a float needs its own function, as the frame count has.
  return GuardEngineCall([&] {
    switch (which) {
      case 0: return engine::Time::deltaTime();
      case 1: return engine::Time::time();
      case 2: return engine::Time::unscaledTime();
      case 3: return engine::Time::realtimeSinceStartup();
      default: throw std::invalid_argument("no time value " + std::to_string(which));
    }
  });
}
// Kept as a 64-bit integer: a float holds whole numbers exactly only up to 16,777,216, after which
// single frames could no longer be told apart.
int64_t TimeGetFrameCount() {
  return GuardEngineCall([] { return engine::Time::frameCount(); });
}

}  // namespace

// Holds the bindings as one table of script name and function address. The casts drop the
// parameter types, so each function's signature has to be kept equal to the script's declaration
// by hand.
void RegisterEngineBindings() {
  struct Entry {
    const char* name;
    const void* fn;
  };
  const Entry entries[] = {
      {"NativeObjects::FindProxy", reinterpret_cast<const void*>(&FindProxy)},
      {"NativeObjects::KeepProxy", reinterpret_cast<const void*>(&KeepProxy)},
      {"Ondrel.Engine.Object::GetName", reinterpret_cast<const void*>(&ObjectGetName)},
      {"Ondrel.Engine.Object::SetName", reinterpret_cast<const void*>(&ObjectSetName)},
      {"Ondrel.Engine.Object::IsAliveNative", reinterpret_cast<const void*>(&ObjectIsAlive)},
      {"Ondrel.Engine.Object::DestroyNative", reinterpret_cast<const void*>(&ObjectDestroy)},
      {"Ondrel.Engine.SceneObject::CreateNative", reinterpret_cast<const void*>(&SceneObjectCreate)},
      {"Ondrel.Engine.SceneObject::FindNative", reinterpret_cast<const void*>(&SceneObjectFind)},
      {"Ondrel.Engine.SceneObject::GetTransform", reinterpret_cast<const void*>(&SceneObjectGetTransform)},
      {"Ondrel.Engine.SceneObject::GetActive", reinterpret_cast<const void*>(&SceneObjectGetActive)},
      {"Ondrel.Engine.SceneObject::SetActiveNative", reinterpret_cast<const void*>(&SceneObjectSetActive)},
      {"Ondrel.Engine.Component::GetSceneObject", reinterpret_cast<const void*>(&ComponentGetSceneObject)},
      {"Ondrel.Engine.Transform::GetVector", reinterpret_cast<const void*>(&TransformGetVector)},
      {"Ondrel.Engine.Transform::SetVector", reinterpret_cast<const void*>(&TransformSetVector)},
      {"Ondrel.Engine.Transform::GetParent", reinterpret_cast<const void*>(&TransformGetParent)},
      {"Ondrel.Engine.Transform::SetParent", reinterpret_cast<const void*>(&TransformSetParent)},
      {"Ondrel.Engine.Transform::GetChildCount", reinterpret_cast<const void*>(&TransformGetChildCount)},
      {"Ondrel.Engine.Time::Get", reinterpret_cast<const void*>(&TimeGet)},
      {"Ondrel.Engine.Time::GetFrameCount", reinterpret_cast<const void*>(&TimeGetFrameCount)},
  };
  // The table is local and gone after this loop, but its names are string literals and its
  // functions are static code, so both outlive the call.
  for (const Entry& entry : entries) RegisterInternalCall(entry.name, entry.fn);
}
