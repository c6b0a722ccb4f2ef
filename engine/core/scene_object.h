#pragma once
// SceneObject: a named node of a scene. It owns its components (the first is always its
// Transform, which also holds the parent/children links); the engine world owns the objects.
// Create, find and destroy them through the functions here and in scene.h; keep them in
// Ref<SceneObject> across frames.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Scene;
class Transform;

class SceneObject final : public Object {
 public:
  // A new active object under `parent` (nullptr: a root of the active scene). Its behaviours'
  // Awake/OnEnable run as components are added, unless a DeferHooks scope is open.
  static SceneObject* Create(std::string name = "New Object", Transform* parent = nullptr);
  // The first active object named `name`, or reached by the path "A/B/C" of names from a
  // root (a leading '/' is allowed); nullptr when there is none.
  static SceneObject* Find(std::string_view nameOrPath);

  ~SceneObject() override;

  Transform* GetTransform() const { return m_transform; }
  Scene* GetScene() const { return m_scene; }

  bool ActiveSelf() const { return m_activeSelf; }
  bool ActiveInHierarchy() const { return m_activeInHierarchy; }
  // Propagates to children: behaviours get Awake/OnEnable or OnDisable at once (when a
  // DeferHooks scope closes, inside one).
  void SetActive(bool active);

  const std::string& Tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_tag == tag; }
  int Layer() const { return m_layer; }
  void SetLayer(int layer) { m_layer = layer; }
  bool IsDestroyPending() const { return m_destroyPending; }
  // "Root/Child/Name".
  std::string Path() const;

  // Constructs T in place. A Transform subclass replaces the current plain Transform.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs T derived from engine::Component");
    return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
  }
  // Takes a factory-made component and returns it. Throws std::invalid_argument for null, a
  // component that already has an owner (which keeps it) or a second derived Transform, and
  // std::logic_error on a destroyed object; the component is freed in the other error cases.
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) found.push_back(t);
    return found;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0, n = ChildObjectCount(); i < n; ++i)
      if (T* t = ChildObject(i)->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->Parent())
      if (includeInactive || o->m_activeInHierarchy)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  int ComponentCount() const { return static_cast<int>(m_components.size()); }
  Component* ComponentAt(int index) const { return m_components.at(static_cast<size_t>(index)).get(); }

 private:
  friend class Transform;
  friend class detail::World;

  explicit SceneObject(std::string name);
  SceneObject* Parent() const;
  int ChildObjectCount() const;
  SceneObject* ChildObject(int index) const;
  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (T* t : GetComponents<T>()) found.push_back(t);
    for (int i = 0, n = ChildObjectCount(); i < n; ++i) ChildObject(i)->CollectInChildren(found, includeInactive);
  }

  std::vector<std::unique_ptr<Component>> m_components;
  Transform* m_transform = nullptr;
  Scene* m_scene = nullptr;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  size_t m_worldIndex = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_destroyPending = false;
};

template <class T>
T* Component::GetComponent() const {
  return m_sceneObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return m_sceneObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return m_sceneObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return m_sceneObject->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine

#include "engine/core/transform.h"
