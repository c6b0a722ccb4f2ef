/*
 * Forwards the free functions for scenes, lookup and destruction to the single detail::World; the
 * main decision taken here is which object DontDestroyOnLoad moves.
 */
#include "engine/core/scene.h"

#include "engine/core/world.h"

namespace engine {

// Returns a copy of the root list, so creating or destroying objects while walking it cannot
// invalidate the iteration, though a destroyed object's pointer stays in it.
std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> roots;
  roots.reserve(m_roots.size());
  for (Transform* t : m_roots) roots.push_back(t->GetSceneObject());
  return roots;
}

Scene& GetActiveScene() { return detail::World::Get().ActiveScene(); }
Scene& GetPersistentScene() { return detail::World::Get().PersistentScene(); }

void RegisterScene(std::string name, std::function<void()> build) {
  detail::World::Get().RegisterScene(std::move(name), std::move(build));
}

void LoadScene(const std::string& name) { detail::World::Get().LoadScene(name); }

void DontDestroyOnLoad(Object* object) {
  SceneObject* sceneObject = dynamic_cast<SceneObject*>(object);
  if (auto* component = dynamic_cast<Component*>(object)) sceneObject = component->GetSceneObject();
  // Null, any other kind of object and an already destroyed one are ignored; otherwise the whole
  // hierarchy moves, since it is the root that changes scene.
  if (!sceneObject || !sceneObject->IsAlive()) return;
  detail::World& world = detail::World::Get();
  world.MoveToScene(*sceneObject->GetTransform()->Root()->GetSceneObject(), world.PersistentScene());
}

void Destroy(Object* object, float delaySeconds) { detail::World::Get().Destroy(object, delaySeconds); }
void DestroyImmediate(Object* object) { detail::World::Get().DestroyImmediate(object); }

void ForEachSceneObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) {
  detail::World::Get().ForEachObject(visit, includeInactive);
}

DeferHooks::DeferHooks() { detail::World::Get().BeginDefer(); }
DeferHooks::~DeferHooks() { detail::World::Get().EndDefer(); }

}  // namespace engine
