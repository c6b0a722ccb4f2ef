#pragma once
// Internal: the one engine world behind scene_object.h, scene.h, engine.h and time.h. It owns
// every scene object, keeps the per-phase dispatch lists, runs the lifecycle state machine of
// behaviours and the destroy queue. Not for use outside engine/core.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/core/routine_runner.h"
#include "engine/core/scene.h"

namespace engine::detail {

enum DispatchPhase : int { PHASE_FIXED_UPDATE = 0, PHASE_UPDATE = 1, PHASE_LATE_UPDATE = 2, PHASE_GUI = 3 };

// The default real-time clock: a steady clock in seconds.
double SteadySeconds();

struct TimeState {
  double time = 0, unscaledTime = 0, fixedTime = 0;
  double deltaTime = 0, unscaledDeltaTime = 0;
  float timeScale = 1, fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f;
  int64_t frameCount = 0;
  bool inFixedStep = false;
  std::function<double()> realtimeClock;
  double realtimeStart = 0;
};

class World {
 public:
  static World& Get();

  // Objects.
  SceneObject* CreateObject(std::string name, Transform* parent);
  Component* AddComponent(SceneObject& owner, std::unique_ptr<Component> component);
  void SetActive(SceneObject& object, bool active);
  void SetEnabled(Behaviour& behaviour, bool enabled);
  // After a hierarchy change: recompute activeInHierarchy below `object` and run the hooks.
  void HierarchyChanged(SceneObject& object);
  void MoveToScene(SceneObject& root, Scene& scene);

  // Destruction.
  void Destroy(Object* object, float delaySeconds);
  void DestroyImmediate(Object* object);

  // Called by base hooks: the type does not use this phase.
  static void DropPhase(Behaviour& behaviour, DispatchPhase phase);

  // Scenes.
  Scene& ActiveScene() { return m_activeScene; }
  Scene& PersistentScene() { return m_persistentScene; }
  void RegisterScene(std::string name, std::function<void()> build);
  void LoadScene(const std::string& name);

  // Deferred hooks.
  void BeginDefer() { ++m_deferDepth; }
  void EndDefer();

  // Frame.
  void Step(double dt);
  bool InFrame() const { return m_inFrame; }
  Engine::CallbackId AddCallback(FramePhase phase, std::function<void()> callback);
  bool RemoveCallback(Engine::CallbackId id);
  bool HasCallback(Engine::CallbackId id) const;
  Engine::CallbackId AddApplicationCallback(std::function<void(ApplicationEvent)> callback);
  bool RemoveApplicationCallback(Engine::CallbackId id);
  void SendFocus(bool hasFocus);
  void SendPause(bool paused);
  void Quit();
  void Reset();

  TimeState& Time() { return m_time; }
  RoutineRunner& Routines() { return m_routines; }
  bool HasFocus() const { return m_hasFocus; }
  bool IsPaused() const { return m_paused; }
  bool IsQuitting() const { return m_quitting; }

  // Runs a hook with the error boundary: an exception is logged with `component`'s context.
  template <class F>
  void CallHook(Component& component, const char* hook, F&& f) {
    ++m_busy;
    try {
      f();
    } catch (...) {
      ReportException(std::current_exception(), Describe(component, hook));
    }
    --m_busy;
  }
  // Around code that runs game code outside CallHook (a routine's resume).
  void EnterHook() { ++m_busy; }
  void LeaveHook() { --m_busy; }

  // Every object of both scenes in hierarchy order; a snapshot, so visit may change things.
  void ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive);

  static void ReportException(std::exception_ptr error, const std::string& context);
  // "Type.Hook on 'Root/Child'".
  static std::string Describe(const Component& component, const char* hook);

 private:
  struct Callback {
    Engine::CallbackId id;
    std::function<void()> fn;
    bool removed = false;
  };
  struct TimedDestroy {
    double due;
    Ref<Object> target;
  };

  World();
  Transform* ReplaceTransform(SceneObject& owner, std::unique_ptr<Transform> replacement);
  void UpdateHierarchyFlags(SceneObject& object, bool parentActive, Scene* scene);
  void EndHooks(Behaviour& behaviour);
  void RefreshTree(SceneObject& object);
  void RefreshTreeNow(SceneObject& object);
  void RefreshBehaviour(Behaviour& behaviour);
  void Disable(Behaviour& behaviour);
  void List(Behaviour& behaviour);
  void Unlist(Behaviour& behaviour);
  void UnlistPhase(Behaviour& behaviour, int phase);
  void StopHooks(Component& component);
  void MarkPending(Object& object);
  void DestroyObjectNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  // Dead objects are freed only here, at the end of Step and in Reset: never while a hook
  // that could still touch one (or a pointer just returned to its caller) is live.
  void FreeGraveyard();
  void JoinPending();
  void RunCallbacks(FramePhase phase);
  void ProcessDestroys();
  void CompactLists();
  void ForEachLiveBehaviour(const std::function<void(Behaviour&)>& visit);
  void NotifyApplication(ApplicationEvent event);
  template <void (Behaviour::*Hook)()>
  void Dispatch(DispatchPhase phase, const char* name);

  std::vector<std::unique_ptr<SceneObject>> m_objects;
  Scene m_activeScene;
  Scene m_persistentScene;
  int m_nextSceneHandle = 1;
  std::unordered_map<std::string, std::function<void()>> m_sceneBuilders;

  std::vector<Behaviour*> m_lists[Behaviour::PHASE_COUNT];
  size_t m_holes[Behaviour::PHASE_COUNT] = {};
  std::vector<Behaviour*> m_pendingJoin;

  std::vector<Ref<Object>> m_pendingDestroys;
  std::vector<TimedDestroy> m_timedDestroys;
  std::vector<std::unique_ptr<Object>> m_graveyard;

  int m_deferDepth = 0;
  std::vector<Ref<SceneObject>> m_deferred;

  std::vector<std::unique_ptr<Callback>> m_callbacks[FRAME_PHASE_COUNT];
  Engine::CallbackId m_nextCallbackId = 1;
  bool m_callbacksRemoved = false;
  std::vector<std::pair<Engine::CallbackId, std::function<void(ApplicationEvent)>>> m_applicationCallbacks;

  TimeState m_time;
  RoutineRunner m_routines;
  int m_busy = 0;  // hooks running; Reset is refused inside one
  bool m_inFrame = false;
  bool m_mainThreadSet = false;
  bool m_hasFocus = true;
  bool m_paused = false;
  bool m_quitting = false;
};

}  // namespace engine::detail
