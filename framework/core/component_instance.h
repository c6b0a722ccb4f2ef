#pragma once
// A plain component holder in which the first component wins: later ones are destroyed with
// their scene object at once. The holder keeps its claim after the first component is
// destroyed (so later ones still go), but then reads null instead of a freed component.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

template <class T>
class ComponentInstance : public engine::Behaviour {
 public:
  static T* instance() { return s_instance.Get(); }
  // Setting null releases the claim: the next component to be created registers itself.
  static void set_instance(T* value) {
    s_instance = value;
    s_claimed = value != nullptr;
  }

 protected:
  void Awake() override {
    if (s_claimed) {
      engine::DestroyImmediate(GetSceneObject());
      return;
    }
    set_instance(GetComponent<T>());
  }

 private:
  static inline engine::Ref<T> s_instance;
  static inline bool s_claimed = false;
};
