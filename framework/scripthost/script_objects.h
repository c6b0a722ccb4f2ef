#pragma once
// Engine objects handed to the script cross as instance ids. Each id is looked up here on
// every use, through a Ref, so a destroyed object raises an error instead of being touched.
// Beside it sits the object's one managed proxy, held weakly: every hand-over gives the script
// the same reference while it keeps one, and a proxy it dropped can be collected.
// Main thread only.

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/script/internal_call.h"
#include "engine/script/weak_object.h"

class ScriptObjects {
 public:
  // The id the script sees for obj (0 for null); obj stays findable while it lives.
  static int Register(engine::Object* obj);

  // The live object behind id, as T. A destroyed or unknown id throws
  // engine::script::DeadObjectError; an object of another type std::invalid_argument.
  template <class T>
  static T* Get(int id) {
    Entry& entry = LiveEntry(id);
    if (entry.castType == &typeid(T)) return static_cast<T*>(entry.cast);
    auto* typed = dynamic_cast<T*>(entry.object.Get());
    if (typed == nullptr) ThrowWrongType(id, typeid(T).name());
    entry.castType = &typeid(T);
    entry.cast = typed;
    return typed;
  }

  // The binding class code the script wraps obj as (NativeObjects.Wrap in managed/ reads it):
  // its most derived class that has a binding class.
  static int32_t KindOf(const engine::Object* obj);

  // Null for 0; otherwise as Get.
  static engine::Object* FindOrNull(int id) { return id == 0 ? nullptr : LiveEntry(id).object.Get(); }

  // The proxy made for the live object id in the host's domain, if the script still holds
  // it; null otherwise.
  static MonoObject* ProxyOf(int id);
  // Remembers proxy as id's one proxy, without keeping it alive. Ignored for a destroyed or
  // unregistered id, and for a proxy of another domain.
  static void KeepProxy(int id, MonoObject* proxy);

 private:
  struct Entry {
    engine::Ref<engine::Object> object;
    engine::script::WeakManagedObject proxy;
    // The last typed view Get made: the bindings ask for the same type of an id call after
    // call, and a dynamic_cast through the UI's multiple bases costs more than the lookup.
    const std::type_info* castType = nullptr;
    void* cast = nullptr;
  };

  // The entry of the live object id; a destroyed or unknown id throws DeadObjectError.
  static Entry& LiveEntry(int id);
  [[noreturn]] static void ThrowWrongType(int id, const char* typeName);
  static std::unordered_map<int, Entry>& Table();
};

// Registers obj and stores its KindOf in *kind (0 for null): an object handed to the script
// with the binding class to wrap it in.
int32_t HandToScript(engine::Object* obj, int32_t* kind);

// GuardInternalCall for calls that touch engine objects, time or assets: off the main thread
// they raise System.InvalidOperationException before anything runs.
template <class Body>
auto GuardEngineCall(Body&& body) -> decltype(body()) {
  return engine::script::GuardInternalCall([&]() -> decltype(body()) {
    if (!engine::Log::IsMainThread()) throw std::logic_error("engine objects, time and assets are main-thread only");
    return body();
  });
}
