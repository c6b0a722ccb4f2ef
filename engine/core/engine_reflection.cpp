// Registration tables of the engine's own types. RegisterEngineTypes names every one of them,
// so lookup by name finds them even in a program that never uses them directly.

#include "engine/core/animation.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"

namespace engine {

// The table is built on the first call and kept in a function-local static, so later calls return
// the same TypeInfo and registration happens once. instanceId gets a getter and no setter, unlike
// name.
const TypeInfo& Reflect(TypeTag<Object>) {
  static const TypeInfo& type = TypeBuilder<Object>("engine.Object")
                                    .Property("name", &Object::Name, &Object::SetName)
                                    .Property("instanceId", &Object::InstanceId)
                                    .Register();
  return type;
}

// Lists what SceneObject adds to the Object base. activeSelf can be written, while
// activeInHierarchy has a getter only.
const TypeInfo& Reflect(TypeTag<SceneObject>) {
  static const TypeInfo& type = TypeBuilder<SceneObject>("engine.SceneObject")
                                    .Base<Object>()
                                    .Property("activeSelf", &SceneObject::ActiveSelf, &SceneObject::SetActive)
                                    .Property("activeInHierarchy", &SceneObject::ActiveInHierarchy)
                                    .Property("tag", &SceneObject::Tag, &SceneObject::SetTag)
                                    .Property("layer", &SceneObject::Layer, &SceneObject::SetLayer)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Component>) {
  // The lambda wraps the raw pointer from GetSceneObject in a Ref, the handle form object values
  // take in reflection. Without a setter, a component cannot be moved to another object through
  // this property.
  static const TypeInfo& type =
      TypeBuilder<Component>("engine.Component")
          .Base<Object>()
          .Property("sceneObject", [](const Component& c) { return Ref<SceneObject>(c.GetSceneObject()); })
          .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Behaviour>) {
  static const TypeInfo& type = TypeBuilder<Behaviour>("engine.Behaviour")
                                    .Base<Component>()
                                    .Property("enabled", &Behaviour::Enabled, &Behaviour::SetEnabled)
                                    .Property("isActiveAndEnabled", &Behaviour::IsActiveAndEnabled)
                                    .Register();
  return type;
}

// Transient applies to the property just before it, so moving one of these calls marks a different
// property. The four marked ones, localEulerAngles, position, rotation and eulerAngles, are other
// ways to set what localPosition and localRotation hold. That leaves localPosition, localRotation
// and localScale as the unmarked writable properties, one source for the pose.
const TypeInfo& Reflect(TypeTag<Transform>) {
  static const TypeInfo& type =
      TypeBuilder<Transform>("engine.Transform")
          .Base<Component>()
          .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
          .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
          .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
          .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
          .Transient()
          .Property("position", &Transform::Position, &Transform::SetPosition)
          .Transient()
          .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
          .Transient()
          .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
          .Transient()
          .Property("lossyScale", &Transform::LossyScale)
          .Property("parent", [](const Transform& t) { return Ref<Transform>(t.Parent()); })
          .Property("childCount", &Transform::ChildCount)
          .Register();
  return type;
}

// A type left out of this list is registered only once something else calls its Reflect overload.
void RegisterEngineTypes() {
  RegisterTypes<Object, SceneObject, Component, Behaviour, Transform, AnimationEvent, Animation>();
}

}  // namespace engine
