#pragma once
// Loom: any thread queues work for the main thread; RunAsync starts work on the thread pool
// with at most maxThreads items running at once.
//
// The queues are process-wide rather than fields of the component, so a pool thread can queue
// without reading the component (main-thread state) and nothing queued is lost while the
// component is re-created. The component, on its own scene object "Loom" kept across scene
// changes, drains them once per frame in its Update. No caller of RunAsync ever blocks: an
// item beyond the cap waits in a first-in first-out list and starts when a running one ends.

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class Loom : public engine::Behaviour {
 public:
  using Action = std::function<void()>;

  struct DelayedQueueItem {
    float time = 0;  // engine time (s) at which the action is due
    Action action;
  };

  static constexpr int maxThreads = 8;
  // Pool items started by RunAsync and not yet finished.
  static std::atomic<int> numThreads;

  // Initialize(), then the instance. Null off the main thread and while quitting.
  static Loom* Current();
  // Main thread: creates the scene object "Loom" with the component unless a live one exists.
  static void Initialize();

  // Any thread; an empty action is ignored. With time 0 the action runs at the next drain;
  // otherwise at the first drain at or after engine time now + time. Off the main thread
  // "now" is the time of the latest frame the component drained.
  static void QueueOnMainThread(Action action, float time = 0);
  // Any thread; never blocks. What the action throws is logged.
  static void RunAsync(Action action);
  // RunAsync items waiting for a free place under the cap.
  static size_t WaitingAsyncCount();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // The per-frame drain: actions in queue order, then due delayed items in queue order. One
  // that throws is logged and the rest still run; actions queued meanwhile wait a frame.
  void Update() override;

 private:
  static void RunAction(Action action);

  static inline engine::Ref<Loom> _current;
  static inline bool initialized = false;

  std::vector<Action> _currentActions;
  std::vector<DelayedQueueItem> _currentDelayed;
};
