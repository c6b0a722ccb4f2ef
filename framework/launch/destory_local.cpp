/*
 * Each removal method passes the component's own scene object, not just the component, to an
 * engine destroy call that differs only in when it takes effect.
 */
#include "framework/launch/destory_local.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

void DestoryLocal::DoDestory() { engine::Destroy(GetSceneObject()); }
void DestoryLocal::DoDestory(float time) { engine::Destroy(GetSceneObject(), time); }
void DestoryLocal::DoDestroyImmediate() { engine::DestroyImmediate(GetSceneObject()); }

// The static local registers the type on the first call; later calls return the same description.
const engine::TypeInfo& Reflect(engine::TypeTag<DestoryLocal>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<DestoryLocal>("DestoryLocal").Base<engine::Behaviour>().Register();
  return type;
}
