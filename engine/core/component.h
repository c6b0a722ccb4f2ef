#pragma once
// Component: a part of a SceneObject, owned by it. Behaviour: a component with an enabled flag,
// lifecycle hooks called by the engine loop, and routines.
//
// Hooks are protected virtuals; override the ones you need. Never call the base class's
// Update, LateUpdate, FixedUpdate or OnGUI: their only job is to tell the loop that this type
// does not use that phase, so it stops dispatching it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
namespace detail {
class World;
class RoutineRunner;
}  // namespace detail

class Component : public Object {
 public:
  // The owning object; never null while the component is alive.
  SceneObject* GetSceneObject() const { return m_sceneObject; }
  Transform* GetTransform() const;

  // Same as on the owning scene object (scene_object.h defines these).
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Type name used in log contexts: the demangled C++ name unless a subclass says otherwise.
  virtual std::string TypeName() const;
  // True between Destroy and the end of the frame (the component still reads alive then).
  bool IsDestroyPending() const { return m_destroyPending; }

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class detail::World;

  SceneObject* m_sceneObject = nullptr;
  bool m_destroyPending = false;
};

class Behaviour : public Component {
 public:
  bool Enabled() const { return m_enabled; }
  // OnEnable / OnDisable run at once (when a DeferHooks scope closes, inside one); disabling
  // stops this behaviour's routines, and re-enabling does not restart them.
  void SetEnabled(bool enabled);
  // Enabled, alive, and its object active in the hierarchy: the hooks run.
  bool IsActiveAndEnabled() const { return m_enabledState; }

  // Runs `routine` at once up to its first wait. Returns an empty handle (and logs an error)
  // when this behaviour is not active and enabled; the routine then never runs.
  RoutineHandle StartRoutine(Routine routine);
  // Stopping a finished or unknown routine does nothing.
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

 protected:
  Behaviour() = default;

  // Once, when the object is first active in the hierarchy (even if this is disabled).
  virtual void Awake() {}
  // Each time it becomes active and enabled.
  virtual void OnEnable() {}
  // Once, at the start of the first frame after it was first enabled, before any Update.
  virtual void Start() {}
  virtual void Update();
  virtual void LateUpdate();
  // Once per fixed step (Time::fixedDeltaTime of game time).
  virtual void FixedUpdate();
  virtual void OnGUI();
  virtual void OnDisable() {}
  // When destruction takes effect, if Awake ran.
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class detail::World;
  friend class detail::RoutineRunner;

  static constexpr int PHASE_COUNT = 4;

  // Per-phase slot in the loop's dispatch list, -1 when not listed.
  std::array<int32_t, PHASE_COUNT> m_slots{-1, -1, -1, -1};
  uint8_t m_phases = 0xF;  // phases this type uses; cleared as base hooks are reached
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_enabledState = false;  // OnEnable ran and OnDisable did not since
  bool m_started = false;
  bool m_joinPending = false;  // waits for the next frame start to join the dispatch lists
  uint32_t m_routineCount = 0;
};

}  // namespace engine

#include "engine/core/scene_object.h"
