/*
 * Looks for a listener on the object before adding one, so repeated Get calls share the same
 * callback slots, and registers the type with the engine's reflection.
 */
#include "framework/ui/binding/ui_event_listener.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"

UIEventListener* UIEventListener::Get(engine::SceneObject& obj) {
  if (auto* listener = obj.GetComponent<UIEventListener>()) return listener;
  return obj.AddComponent<UIEventListener>();
}

const engine::TypeInfo& Reflect(engine::TypeTag<UIEventListener>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<UIEventListener>("UIEventListener").Base<engine::Behaviour>().Register();
  return type;
}

void RegisterUiBindingTypes() { engine::RegisterTypes<UIEventListener>(); }
