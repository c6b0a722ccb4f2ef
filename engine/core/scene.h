#pragma once
// Scenes, destruction and whole-world lookups.
//
// There is one active scene and one scene of objects kept across loads ("DontDestroyOnLoad").
// Loading a scene destroys every object of the active scene at once (OnDisable, OnDestroy, Refs
// read null) and then runs the builder registered under the new name, if any.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Scene {
 public:
  const std::string& Name() const { return m_name; }
  // Changes with every load, so a stale Scene reference can be told apart.
  int Handle() const { return m_handle; }
  std::vector<SceneObject*> GetRootObjects() const;
  int RootCount() const { return static_cast<int>(m_roots.size()); }

 private:
  friend class Transform;
  friend class detail::World;

  std::string m_name;
  int m_handle = 0;
  std::vector<Transform*> m_roots;
};

Scene& GetActiveScene();
// The scene that holds the objects given to DontDestroyOnLoad.
Scene& GetPersistentScene();

// Builds the content of the scene `name` when it is loaded; hooks run after it returns, as if
// inside DeferHooks. Replaces an earlier builder of that name.
void RegisterScene(std::string name, std::function<void()> build);
// Immediate, also from inside a hook: the old objects are destroyed before this returns.
// A name without a builder gives an empty scene.
void LoadScene(const std::string& name);
// Moves the root of `object`'s hierarchy (a scene object or a component's object) to the
// persistent scene.
void DontDestroyOnLoad(Object* object);

// Destroys a scene object (with its children) or a component at the end of the frame; with
// delaySeconds > 0, at the end of the first frame at least that much game time later. Hooks
// of what is destroyed stop at once; OnDisable and OnDestroy run when it takes effect, and
// from then on Refs read null. Destroying a Transform throws std::invalid_argument.
void Destroy(Object* object, float delaySeconds = 0);
// Destroys at once: OnDisable, OnDestroy, Refs null before this returns. The memory itself is
// released at the end of the frame (of the next one outside a frame), so a hook that destroys
// its own object, or code holding a pointer it was just given, never touches freed memory.
void DestroyImmediate(Object* object);

// Every object of both scenes, roots in order, each root's hierarchy depth first.
void ForEachSceneObject(const std::function<void(SceneObject&)>& visit, bool includeInactive = false);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  T* found = nullptr;
  ForEachSceneObject([&](SceneObject& o) {
    if (!found) found = o.GetComponent<T>();
  }, includeInactive);
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> found;
  ForEachSceneObject([&](SceneObject& o) {
    for (T* t : o.GetComponents<T>()) found.push_back(t);
  }, includeInactive);
  return found;
}

// While one is open, Awake/OnEnable of new or activated objects wait; when the outermost
// closes they run for everything touched, in order. Build a whole tree (objects, components,
// field values, references) inside one, then let it run its hooks as a finished clone.
class DeferHooks {
 public:
  DeferHooks();
  ~DeferHooks();
  DeferHooks(const DeferHooks&) = delete;
  DeferHooks& operator=(const DeferHooks&) = delete;
};

}  // namespace engine
