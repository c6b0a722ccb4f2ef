/*
 * Implements the parts of SceneObject that need the world or the transform: creation, activation
 * and adding components go to detail::World, while parent and child queries follow the Transform
 * links. Name lookups return active objects only.
 */
#include "engine/core/scene_object.h"

#include "engine/core/world.h"

namespace engine {

namespace {
bool NameIs(const SceneObject& o, std::string_view name) { return o.Name() == name; }
}  // namespace

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}
SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  return detail::World::Get().CreateObject(std::move(name), parent);
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
  if (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  if (nameOrPath.empty()) return nullptr;
  SceneObject* found = nullptr;
  const size_t slash = nameOrPath.find('/');
  // A single name matches an object at any depth, even when written with a leading slash. The
  // visit is not cut short, so !found keeps the first match.
  if (slash == std::string_view::npos) {
    detail::World::Get().ForEachObject([&](SceneObject& o) {
      if (!found && NameIs(o, nameOrPath)) found = &o;
    }, false);
    return found;
  }
  const std::string_view rootName = nameOrPath.substr(0, slash);
  const std::string_view rest = nameOrPath.substr(slash + 1);
  // For "A/B/C" rootName is "A" and rest is "B/C". The active scene is searched before the
  // persistent one, and a root that shares the name but lacks the path does not end the search.
  for (Scene* scene : {&GetActiveScene(), &GetPersistentScene()}) {
    for (SceneObject* root : scene->GetRootObjects()) {
      if (!root->ActiveInHierarchy() || !NameIs(*root, rootName)) continue;
      Transform* t = root->GetTransform()->Find(rest);
      if (t && t->GetSceneObject()->ActiveInHierarchy()) return t->GetSceneObject();
    }
  }
  return nullptr;
}

void SceneObject::SetActive(bool active) { detail::World::Get().SetActive(*this, active); }

std::string SceneObject::Path() const {
  std::string path = Name();
  // Built from the leaf up: "C", then "B/C", then "A/B/C".
  for (const Transform* t = m_transform->Parent(); t; t = t->Parent()) path = t->GetSceneObject()->Name() + "/" + path;
  return path;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  return detail::World::Get().AddComponent(*this, std::move(component));
}

SceneObject* SceneObject::Parent() const {
  Transform* parent = m_transform->Parent();
  return parent ? parent->GetSceneObject() : nullptr;
}

int SceneObject::ChildObjectCount() const { return m_transform->ChildCount(); }
SceneObject* SceneObject::ChildObject(int index) const { return m_transform->GetChild(index)->GetSceneObject(); }

}  // namespace engine
