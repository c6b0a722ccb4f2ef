#pragma once
// Base of component singletons: one live instance per component type, kept across scene
// changes, found in the scene or created on demand.
//
// A subclass that overrides Awake starts with
//     if (!AwakeAsSingleton()) return;
// so a duplicate (already on its way out) never runs its own set-up.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

template <class T>
class SceneSingleton : public engine::Behaviour {
 public:
  // The registered instance; when there is none (or it was destroyed), an active one found in
  // the loaded scenes, else a new one on a new unnamed scene object. Never null. Main thread.
  static T* Instance() {
    if (_instance == nullptr) _instance = engine::FindObjectOfType<T>();
    if (_instance == nullptr) {
      // Registered here too, since the add may run inside a deferred-hooks scope.
      _instance = engine::SceneObject::Create("")->AddComponent<T>();
    }
    return _instance.Get();
  }

 protected:
  void Awake() override { AwakeAsSingleton(); }

  // The creation hook: keeps the object across scene changes, then registers this component,
  // or, when another live instance is registered, destroys this component's whole object at
  // the end of the frame. True when this component is the registered instance.
  bool AwakeAsSingleton() {
    engine::DontDestroyOnLoad(GetSceneObject());
    T* self = static_cast<T*>(this);
    if (_instance != nullptr && _instance.Get() != self) {
      engine::Destroy(GetSceneObject());
      return false;
    }
    _instance = self;
    return true;
  }

 private:
  static inline engine::Ref<T> _instance;
};
