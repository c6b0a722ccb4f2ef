// Objects, lifecycle and destruction. The frame loop itself is in frame_loop.cpp.
//
// Lifecycle of a behaviour: Awake once when its object is first active in the hierarchy;
// OnEnable each time it becomes active and enabled (it then waits in m_pendingJoin); at the
// next frame start Start (once) and it joins the per-phase dispatch lists. Leaving the lists
// only nulls its slot, so a dispatch loop in progress never sees a shifted or freed entry;
// the holes are compacted at the end of the frame.

#include "engine/core/world.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <typeinfo>

#include "engine/log/log.h"

namespace engine::detail {

// A steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so readings mean something only as differences, which is why the constructor stores one as
// realtimeStart.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

// Lists a parent before its children, in sibling order. Refs are stored because callers run hooks
// or visitors while walking the list, and those may destroy entries further on.
void CollectSubtree(SceneObject& root, std::vector<Ref<SceneObject>>& out) {
  out.emplace_back(&root);
  Transform* t = root.GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) CollectSubtree(*t->GetChild(i)->GetSceneObject(), out);
}

}  // namespace

World& World::Get() {
  // Never destroyed: objects may still be referenced from other statics at exit.
  static World* world = new World();
  return *world;
}

World::World() {
  m_activeScene.m_name = "Main";
  m_activeScene.m_handle = m_nextSceneHandle++;
  m_persistentScene.m_name = "DontDestroyOnLoad";
  m_persistentScene.m_handle = m_nextSceneHandle++;
  m_time.realtimeClock = SteadySeconds;
  m_time.realtimeStart = SteadySeconds();
}

// Links the new object directly instead of through SetParent. It holds only a plain Transform at
// this point, so there are no behaviour hooks to run and the flags can be copied from the parent.
SceneObject* World::CreateObject(std::string name, Transform* parent) {
  if (parent && !parent->IsAlive()) throw std::invalid_argument("SceneObject::Create '" + name + "': parent is destroyed");
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject* object = owned.get();
  // The object remembers its own index in m_objects, so DestroyObjectNow can remove it without a
  // search.
  object->m_worldIndex = m_objects.size();
  m_objects.push_back(std::move(owned));

  auto transform = std::make_unique<Transform>();
  transform->m_sceneObject = object;
  object->m_transform = transform.get();
  object->m_components.push_back(std::move(transform));

  Transform* t = object->m_transform;
  if (parent) {
    t->m_parent = parent;
    parent->m_children.push_back(t);
    SceneObject* parentObject = parent->GetSceneObject();
    object->m_scene = parentObject->m_scene;
    object->m_activeInHierarchy = parentObject->m_activeInHierarchy;
    // An object created under a dying parent dies with it, so its later components must not
    // receive hooks either.
    if (parentObject->m_destroyPending) MarkPending(*object);
  } else {
    object->m_scene = &m_activeScene;
    m_activeScene.m_roots.push_back(t);
  }
  return object;
}

Component* World::AddComponent(SceneObject& owner, std::unique_ptr<Component> component) {
  if (!owner.IsAlive()) throw std::logic_error("AddComponent on destroyed scene object '" + owner.Name() + "'");
  if (!component) throw std::invalid_argument("AddComponent on '" + owner.Path() + "': null component");
  if (component->m_sceneObject) {
    Component* owned = component.release();  // its owner keeps it; this call must not free it
    throw std::invalid_argument("AddComponent on '" + owner.Path() + "': the " + owned->TypeName() +
                                " already belongs to '" + owned->m_sceneObject->Path() + "'");
  }
  // A Transform can't simply be appended, since an object has exactly one and it stays at
  // component index 0.
  if (dynamic_cast<Transform*>(component.get()))
    return ReplaceTransform(owner, std::unique_ptr<Transform>(static_cast<Transform*>(component.release())));

  Component* added = component.get();
  added->m_sceneObject = &owner;
  owner.m_components.push_back(std::move(component));
  if (owner.m_destroyPending) {
    added->m_destroyPending = true;  // goes with its object, no hooks
    return added;
  }
  if (auto* behaviour = dynamic_cast<Behaviour*>(added); behaviour && owner.m_activeInHierarchy) {
    if (m_deferDepth > 0) {
      // The owner is queued rather than the behaviour; EndDefer refreshes its whole tree, which
      // includes this component.
      m_deferred.emplace_back(&owner);
    } else {
      RefreshBehaviour(*behaviour);
    }
  }
  return added;
}

Transform* World::ReplaceTransform(SceneObject& owner, std::unique_ptr<Transform> replacement) {
  Transform* old = owner.m_transform;
  const Transform& added = *replacement;
  // typeid compares exact types, where dynamic_cast would also accept derived ones: the current
  // transform must be plain and the new one must not be, so a second replacement is refused.
  if (typeid(*old) != typeid(Transform) || typeid(added) == typeid(Transform))
    throw std::invalid_argument("AddComponent on '" + owner.Path() + "': it already has a " + old->TypeName() +
                                "; only a type derived from Transform can replace a plain Transform");
  Transform* t = replacement.get();
  t->m_sceneObject = &owner;
  t->m_localPosition = old->m_localPosition;
  t->m_localRotation = old->m_localRotation;
  t->m_localScale = old->m_localScale;
  t->m_parent = old->m_parent;
  t->m_children = std::move(old->m_children);
  // The children still point at the old transform, so each is redirected before anything walks up
  // from them.
  for (Transform* child : t->m_children) child->m_parent = t;
  // Must run while old still has its parent, because SiblingList uses it to choose the list.
  // Replacing the entry in place keeps the sibling index.
  auto& siblings = old->SiblingList();
  std::replace(siblings.begin(), siblings.end(), old, t);
  old->m_parent = nullptr;

  std::unique_ptr<Component> oldOwned = std::move(owner.m_components.front());
  owner.m_components.front() = std::move(replacement);
  owner.m_transform = t;
  oldOwned->MarkDestroyed();
  // The old transform is kept allocated until FreeGraveyard, so raw pointers still in use during
  // this frame do not dangle.
  m_graveyard.push_back(std::move(oldOwned));
  return t;
}

void World::SetActive(SceneObject& object, bool active) {
  if (object.m_activeSelf == active) return;
  object.m_activeSelf = active;
  HierarchyChanged(object);
}

void World::HierarchyChanged(SceneObject& object) {
  SceneObject* parent = object.Parent();
  Scene* scene = parent ? parent->m_scene : object.m_scene;
  // Flags for the whole subtree are settled before the first hook runs, so a hook that asks about
  // another object in it sees the new state. A root counts as having an active parent.
  UpdateHierarchyFlags(object, parent ? parent->m_activeInHierarchy : true, scene);
  RefreshTree(object);
}

void World::UpdateHierarchyFlags(SceneObject& object, bool parentActive, Scene* scene) {
  object.m_activeInHierarchy = parentActive && object.m_activeSelf;
  object.m_scene = scene;
  for (Transform* child : object.m_transform->m_children)
    UpdateHierarchyFlags(*child->GetSceneObject(), object.m_activeInHierarchy, scene);
}

void World::MoveToScene(SceneObject& root, Scene& scene) {
  // A child's scene follows its parent, so only roots can be moved. Activity does not change here,
  // which is why no refresh follows.
  if (root.m_scene == &scene || root.Parent()) return;
  Transform* t = root.m_transform;
  std::erase(root.m_scene->m_roots, t);
  scene.m_roots.push_back(t);
  UpdateHierarchyFlags(root, true, &scene);
}

void World::SetEnabled(Behaviour& behaviour, bool enabled) {
  if (behaviour.m_enabled == enabled) return;
  behaviour.m_enabled = enabled;
  // The new flag is kept even when nothing happens now; RefreshBehaviour reads it once the object
  // becomes active.
  if (!behaviour.IsAlive() || behaviour.m_destroyPending || !behaviour.m_sceneObject->m_activeInHierarchy) return;
  if (m_deferDepth > 0) {
    m_deferred.emplace_back(behaviour.m_sceneObject);
  } else {
    RefreshBehaviour(behaviour);
  }
}

void World::RefreshTree(SceneObject& object) {
  if (m_deferDepth > 0) {
    m_deferred.emplace_back(&object);
    return;
  }
  RefreshTreeNow(object);
}

void World::RefreshTreeNow(SceneObject& object) {
  // Hooks may add components, reparent or destroy anything; indexes and Refs keep this safe.
  for (size_t i = 0; i < object.m_components.size() && object.IsAlive(); ++i)
    if (auto* behaviour = dynamic_cast<Behaviour*>(object.m_components[i].get())) RefreshBehaviour(*behaviour);
  if (!object.IsAlive()) return;
  std::vector<Ref<Transform>> children(object.m_transform->m_children.begin(), object.m_transform->m_children.end());
  // The child list was copied before any child's hooks ran, so children destroyed or moved
  // elsewhere since then are skipped.
  for (const Ref<Transform>& child : children)
    if (Transform* t = child.Get(); t && t->m_parent == object.m_transform) RefreshTreeNow(*t->GetSceneObject());
}

// Compares the wanted state with m_enabledState, the state last reported through hooks, and calls
// only what is needed to bring them together. A repeated call with nothing changed does nothing,
// so the same object may be refreshed or queued more than once.
void World::RefreshBehaviour(Behaviour& b) {
  if (!b.IsAlive() || b.m_destroyPending) return;
  SceneObject& object = *b.m_sceneObject;
  if (!object.m_activeInHierarchy) {
    if (b.m_enabledState) Disable(b);
    return;
  }
  // Awake depends only on the object being active, so a disabled behaviour receives it too. The
  // flag is set first, so a refresh triggered from inside Awake does not call it again.
  if (!b.m_awoken) {
    b.m_awoken = true;
    CallHook(b, "Awake", [&] { b.Awake(); });
    // Awake may have destroyed the behaviour or deactivated its object, and then OnEnable must not
    // follow.
    if (!b.IsAlive() || b.m_destroyPending || !object.m_activeInHierarchy) return;
  }
  if (b.m_enabled && !b.m_enabledState) {
    b.m_enabledState = true;
    if (!b.m_joinPending) {
      b.m_joinPending = true;
      m_pendingJoin.push_back(&b);
    }
    CallHook(b, "OnEnable", [&] { b.OnEnable(); });
  } else if (!b.m_enabled && b.m_enabledState) {
    Disable(b);
  }
}

void World::Disable(Behaviour& b) {
  // State, lists and routines are cleared before the hook, so a further change made inside
  // OnDisable starts from a behaviour that is already off.
  b.m_enabledState = false;
  Unlist(b);
  m_routines.StopAll(b);
  CallHook(b, "OnDisable", [&] { b.OnDisable(); });
}

void World::List(Behaviour& b) {
  for (int phase = 0; phase < Behaviour::PHASE_COUNT; ++phase) {
    // Each bit of m_phases stands for one phase, and a slot of 0 or more means already listed, so
    // a second call adds no duplicates.
    if (!(b.m_phases & (1u << phase)) || b.m_slots[phase] >= 0) continue;
    b.m_slots[phase] = static_cast<int32_t>(m_lists[phase].size());
    m_lists[phase].push_back(&b);
  }
}

void World::UnlistPhase(Behaviour& b, int phase) {
  if (b.m_slots[phase] < 0) return;
  m_lists[phase][static_cast<size_t>(b.m_slots[phase])] = nullptr;
  ++m_holes[phase];
  b.m_slots[phase] = -1;
}

void World::Unlist(Behaviour& b) {
  for (int phase = 0; phase < Behaviour::PHASE_COUNT; ++phase) UnlistPhase(b, phase);
  // Its m_pendingJoin entry stays and is skipped; FreeGraveyard drops entries of the dead.
  b.m_joinPending = false;
}

void World::DropPhase(Behaviour& b, DispatchPhase phase) {
  // Clearing the bit keeps List from adding this phase again after a later disable and enable. For
  // phase 2 the mask is 11111011.
  b.m_phases &= static_cast<uint8_t>(~(1u << phase));
  Get().UnlistPhase(b, phase);
}

void World::JoinPending() {
  // Only entries present at the start are handled; behaviours enabled by a Start hook wait for the
  // next call. Indexing is needed because such hooks can make the vector reallocate.
  const size_t count = m_pendingJoin.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = m_pendingJoin[i];
    // Enabling, disabling and enabling again leaves two entries for one behaviour. The first
    // clears the flag and joins, and the second is skipped here.
    if (!b->m_joinPending) continue;  // left or already joined through an earlier entry
    b->m_joinPending = false;
    if (!b->m_enabledState) continue;
    if (!b->m_started) {
      b->m_started = true;
      CallHook(*b, "Start", [&] { b->Start(); });
      // Start may have disabled or destroyed it, and listing it then would dispatch to a behaviour
      // that is off.
      if (!b->m_enabledState || b->m_destroyPending) continue;
    }
    List(*b);
  }
  m_pendingJoin.erase(m_pendingJoin.begin(), m_pendingJoin.begin() + static_cast<std::ptrdiff_t>(count));
}

// Moves the remaining entries forward in order and rewrites their slots: [A, null, B] becomes [A,
// B], with B's slot going from 2 to 1. It must not run while a list is being dispatched, since
// entries change position.
void World::CompactLists() {
  for (int phase = 0; phase < Behaviour::PHASE_COUNT; ++phase) {
    if (m_holes[phase] == 0) continue;
    auto& list = m_lists[phase];
    size_t out = 0;
    for (Behaviour* b : list) {
      if (!b) continue;
      b->m_slots[phase] = static_cast<int32_t>(out);
      list[out++] = b;
    }
    list.resize(out);
    m_holes[phase] = 0;
  }
}

// --- destruction -------------------------------------------------------------------------

void World::Destroy(Object* object, float delaySeconds) {
  if (!object || !object->IsAlive()) return;
  if (auto* transform = dynamic_cast<Transform*>(object))
    throw std::invalid_argument("Destroy: the Transform of '" + transform->GetSceneObject()->Path() +
                                "' cannot be destroyed; destroy its scene object");
  if (delaySeconds > 0) {
    // The due time is in game time, so it follows the time scale. The Ref lets the target die
    // earlier by other means without leaving a stale pointer here.
    m_timedDestroys.push_back({m_time.time + delaySeconds, Ref<Object>(object)});
    return;
  }
  // Updates and routines stop at once, while OnDisable and OnDestroy wait for ProcessDestroys.
  // Queuing an object twice is harmless, as the second Ref reads null by then.
  MarkPending(*object);
  m_pendingDestroys.emplace_back(object);
}

void World::MarkPending(Object& object) {
  if (auto* sceneObject = dynamic_cast<SceneObject*>(&object)) {
    sceneObject->m_destroyPending = true;
    for (auto& component : sceneObject->m_components) StopHooks(*component);
    for (Transform* child : sceneObject->m_transform->m_children) MarkPending(*child->GetSceneObject());
  } else if (auto* component = dynamic_cast<Component*>(&object)) {
    StopHooks(*component);
  }
}

void World::StopHooks(Component& component) {
  // m_enabledState and m_awoken stay untouched, because EndHooks needs them to decide which
  // closing hooks are still owed.
  component.m_destroyPending = true;
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    Unlist(*b);
    m_routines.StopAll(*b);
  }
}

void World::DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
    DestroyObjectNow(*sceneObject);
  } else if (auto* transform = dynamic_cast<Transform*>(object)) {
    throw std::invalid_argument("DestroyImmediate: the Transform of '" + transform->GetSceneObject()->Path() +
                                "' cannot be destroyed; destroy its scene object");
  } else if (auto* component = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(*component);
  } else {
    object->MarkDestroyed();  // not owned by the world (an asset): its Refs read null
  }
}

void World::EndHooks(Behaviour& b) {
  // The flags change before each call, so a hook that destroys again cannot repeat them.
  if (b.m_enabledState) Disable(b);
  // A behaviour that was not awoken, for instance because its object stayed inactive, gets no
  // OnDestroy.
  if (b.m_awoken) {
    b.m_awoken = false;
    CallHook(b, "OnDestroy", [&] { b.OnDestroy(); });
  }
}

void World::DestroyObjectNow(SceneObject& object) {
  MarkPending(object);
  std::vector<Ref<SceneObject>> subtree;
  CollectSubtree(object, subtree);
  // The first pass sends OnDisable through the whole subtree and the second sends OnDestroy, so no
  // object is told it is destroyed while another in the collected subtree still counts as enabled.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Ref<SceneObject>& ref : subtree) {
      SceneObject* o = ref.Get();
      for (size_t i = 0; o && i < o->m_components.size() && o->IsAlive(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(o->m_components[i].get());
        if (!b) continue;
        if (pass == 0 && b->m_enabledState) Disable(*b);
        if (pass == 1) EndHooks(*b);
      }
    }
  }
  if (!object.IsAlive()) return;  // a hook destroyed it already

  // The sibling list is found through m_parent, so the entry is erased before that link is
  // cleared.
  std::erase(object.m_transform->SiblingList(), object.m_transform);
  object.m_transform->m_parent = nullptr;
  subtree.clear();
  // Children created by those hooks were marked pending on creation, so they owe no hooks and can
  // go straight to the graveyard.
  CollectSubtree(object, subtree);  // hooks may have created children
  for (const Ref<SceneObject>& ref : subtree) {
    SceneObject* o = ref.Get();
    for (auto& component : o->m_components) component->MarkDestroyed();
    o->MarkDestroyed();
    const size_t index = o->m_worldIndex;
    std::unique_ptr<SceneObject> owned = std::move(m_objects[index]);
    // The last object fills the gap, so removal costs the same at any index: with five objects,
    // removing index 1 moves the one at 4 to 1. When the removed object is itself the last, its
    // slot is already null and must not be dereferenced.
    if (index + 1 != m_objects.size()) {
      m_objects[index] = std::move(m_objects.back());
      m_objects[index]->m_worldIndex = index;
    }
    m_objects.pop_back();
    m_graveyard.push_back(std::move(owned));
  }
}

void World::DestroyComponentNow(Component& component) {
  StopHooks(component);
  if (auto* b = dynamic_cast<Behaviour*>(&component)) EndHooks(*b);
  // A hook may have destroyed this component or its whole object, and it must not be moved to the
  // graveyard twice.
  if (!component.IsAlive()) return;
  component.MarkDestroyed();
  auto& components = component.m_sceneObject->m_components;
  // The position is looked up after the hooks, which may have added or removed components.
  auto it = std::find_if(components.begin(), components.end(), [&](auto& c) { return c.get() == &component; });
  m_graveyard.push_back(std::move(*it));
  components.erase(it);
}

void World::ProcessDestroys() {
  std::vector<Ref<Object>> due;
  std::erase_if(m_timedDestroys, [&](TimedDestroy& timed) {
    // The small tolerance absorbs rounding in summed frame times: something due at 0.5 goes at
    // 0.4999995 instead of a frame later. Entries whose target is already dead are dropped
    // whatever their due time.
    if (timed.target && m_time.time + 1e-6 < timed.due) return false;
    due.push_back(std::move(timed.target));
    return true;
  });
  for (const Ref<Object>& ref : due)
    if (Object* o = ref.Get()) Destroy(o, 0);
  // OnDestroy hooks may destroy more; those go in this same pass.
  for (size_t i = 0; i < m_pendingDestroys.size(); ++i) {
    // Copied rather than referenced, because hooks run by DestroyImmediate can append to this
    // vector and move its storage.
    Ref<Object> ref = m_pendingDestroys[i];
    if (Object* o = ref.Get()) DestroyImmediate(o);
  }
  m_pendingDestroys.clear();
}

void World::FreeGraveyard() {
  if (m_graveyard.empty()) return;
  // m_pendingJoin holds raw pointers, and reading IsAlive needs the memory, so dead entries are
  // dropped before anything is freed.
  std::erase_if(m_pendingJoin, [](const Behaviour* b) { return !b->IsAlive(); });
  // The list is moved out first, so anything a destructor adds goes to the emptied member and not
  // to the vector being cleared.
  auto dead = std::move(m_graveyard);
  m_graveyard.clear();
  dead.clear();
}

// --- scenes ------------------------------------------------------------------------------

void World::RegisterScene(std::string name, std::function<void()> build) {
  // Registering a name again replaces its earlier builder.
  m_sceneBuilders[std::move(name)] = std::move(build);
}

void World::LoadScene(const std::string& name) {
  std::vector<Ref<SceneObject>> roots;
  // Roots are copied as Refs, since destroying one edits m_roots and its hooks may destroy others.
  // Objects in the persistent scene are not touched.
  for (Transform* root : m_activeScene.m_roots) roots.emplace_back(root->GetSceneObject());
  for (const Ref<SceneObject>& root : roots)
    if (SceneObject* o = root.Get()) DestroyImmediate(o);
  m_activeScene.m_name = name;
  // The Scene object itself is reused, so the fresh handle is what tells one load from another,
  // even under the same name.
  m_activeScene.m_handle = m_nextSceneHandle++;
  auto it = m_sceneBuilders.find(name);
  // A name without a builder simply leaves the scene with no built content.
  if (it == m_sceneBuilders.end()) return;
  std::function<void()> build = it->second;  // the builder may register scenes
  // Hooks wait until the builder is done, so an Awake can find objects that were created after its
  // own.
  BeginDefer();
  try {
    build();
  } catch (...) {
    // The error is reported and not passed on, so EndDefer still runs and whatever was built
    // before it is activated.
    ReportException(std::current_exception(), "scene builder '" + name + "'");
  }
  EndDefer();
}

void World::EndDefer() {
  if (m_deferDepth == 0) return;  // a scope opened before a Reset
  // Scopes may nest, and only the outermost one releases the queue.
  if (--m_deferDepth > 0) return;
  // The depth is 0 from here, so changes made by hooks refresh at once. The queue is moved out so
  // that a scope opened by a hook fills a new one instead of the list being walked.
  auto deferred = std::move(m_deferred);
  m_deferred.clear();
  for (const Ref<SceneObject>& ref : deferred)
    if (SceneObject* o = ref.Get()) RefreshTreeNow(*o);
}

void World::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) {
  // The visiting order is fixed before the first call: the active scene, then the persistent one,
  // parents first. Objects created by a visitor are not visited, and destroyed ones are skipped.
  std::vector<Ref<SceneObject>> order;
  for (Scene* scene : {&m_activeScene, &m_persistentScene})
    for (Transform* root : scene->m_roots) CollectSubtree(*root->GetSceneObject(), order);
  for (const Ref<SceneObject>& ref : order)
    if (SceneObject* o = ref.Get(); o && (includeInactive || o->m_activeInHierarchy)) visit(*o);
}

// --- errors ------------------------------------------------------------------------------

void World::ReportException(std::exception_ptr error, const std::string& context) {
  try {
    // Rethrowing is how the type behind an exception_ptr is recovered, so what() can be logged
    // when there is one.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Exception(e.what(), context);
  } catch (...) {
    Log::Exception("unknown exception", context);
  }
}

std::string World::Describe(const Component& component, const char* hook) {
  const SceneObject* owner = component.GetSceneObject();
  // For a Start hook on object B under A, the text is the type name followed by ".Start on 'A/B'".
  return component.TypeName() + "." + hook + " on '" + (owner ? owner->Path() : std::string("?")) + "'";
}

}  // namespace engine::detail
