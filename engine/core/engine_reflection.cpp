// Registration tables of the engine's own types. RegisterEngineTypes names every one of them,
// so lookup by name finds them even in a program that never uses them directly.

#include "engine/core/reflection_builder.h"

namespace engine {

const TypeInfo& Reflect(TypeTag<Object>) {
  static const TypeInfo& type = TypeBuilder<Object>("engine.Object")
                                    .Property("name", &Object::Name, &Object::SetName)
                                    .Property("instanceId", &Object::InstanceId)
                                    .Register();
  return type;
}

void RegisterEngineTypes() { RegisterTypes<Object>(); }

}  // namespace engine
