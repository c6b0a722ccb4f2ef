#include "framework/timing/loom.h"

#include <deque>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/format.h"
#include "engine/platform/thread_pool.h"
#include "framework/core/game_logger.h"
#include "framework/timing/routine_utils.h"

std::atomic<int> Loom::numThreads{0};

namespace {

// Rounding of summed frame times must not hold an item back a whole frame.
constexpr double DUE_EPSILON = 1e-6;

struct Queues {
  std::mutex actionsLock;
  std::vector<Loom::Action> actions;
  std::mutex delayedLock;
  std::vector<Loom::DelayedQueueItem> delayed;
  std::atomic<double> frameTime{0};  // engine time of the latest drain, for other threads

  std::mutex asyncLock;  // taken around every change of numThreads, so no item is stranded
  std::deque<Loom::Action> waitingAsync;
};

Queues& TheQueues() {
  static Queues* queues = new Queues();  // leaked: pool threads may queue during exit
  return *queues;
}

void RunLogged(const Loom::Action& action, const char* where) {
  try {
    action();
  } catch (...) {
    GameLogger::LogError(engine::Format("Loom: {0} threw: {1}", where, RoutineUtils::ErrorText(std::current_exception())));
  }
}

}  // namespace

Loom* Loom::Current() {
  Initialize();
  return engine::Log::IsMainThread() ? _current.Get() : nullptr;
}

void Loom::Initialize() {
  // The thread check comes first: the recorded instance is main-thread state.
  if (!engine::Log::IsMainThread() || _current != nullptr || engine::Engine::IsQuitting()) return;
  engine::SceneObject* object = engine::SceneObject::Create("Loom");
  engine::DontDestroyOnLoad(object);
  // Recorded here too, since the add may run inside a deferred-hooks scope.
  _current = object->AddComponent<Loom>();
  initialized = true;
}

void Loom::Awake() {
  if (_current == nullptr) {
    _current = this;
    initialized = true;
  }
}

void Loom::OnEnable() {
  if (_current == nullptr) _current = this;
}

void Loom::OnDisable() {
  if (_current.Get() != this) return;
  // Forgotten, so the next Current makes a working one instead of returning nothing.
  _current = nullptr;
  initialized = false;
}

void Loom::QueueOnMainThread(Action action, float time) {
  if (!action) return;
  Queues& q = TheQueues();
  if (time == 0) {
    std::lock_guard lock(q.actionsLock);
    q.actions.push_back(std::move(action));
    return;
  }
  double now = engine::Log::IsMainThread() ? engine::Time::timeAsDouble() : q.frameTime.load();
  std::lock_guard lock(q.delayedLock);
  q.delayed.push_back({static_cast<float>(now + time), std::move(action)});
}

void Loom::Update() {
  if (_current.Get() != this) return;  // a re-enabled duplicate leaves the queues alone
  Queues& q = TheQueues();
  double now = engine::Time::timeAsDouble();
  q.frameTime.store(now);

  _currentActions.clear();
  {
    std::lock_guard lock(q.actionsLock);
    _currentActions.swap(q.actions);
  }
  for (const Action& action : _currentActions) RunLogged(action, "main-thread action");
  _currentActions.clear();

  _currentDelayed.clear();
  {
    std::lock_guard lock(q.delayedLock);
    auto keep = q.delayed.begin();
    for (auto& item : q.delayed) {
      if (now + DUE_EPSILON >= item.time) {
        _currentDelayed.push_back(std::move(item));
      } else {
        *keep++ = std::move(item);
      }
    }
    q.delayed.erase(keep, q.delayed.end());
  }
  for (const DelayedQueueItem& item : _currentDelayed) RunLogged(item.action, "delayed main-thread action");
  _currentDelayed.clear();
}

void Loom::RunAsync(Action action) {
  Initialize();
  if (!action) return;
  Queues& q = TheQueues();
  {
    std::lock_guard lock(q.asyncLock);
    if (!q.waitingAsync.empty() || numThreads.load() >= maxThreads) {
      q.waitingAsync.push_back(std::move(action));
      return;
    }
    numThreads.fetch_add(1);
  }
  engine::ThreadPool::Instance().Post([action = std::move(action)]() mutable { RunAction(std::move(action)); });
}

void Loom::RunAction(Action action) {
  Queues& q = TheQueues();
  for (;;) {
    RunLogged(action, "pool action");
    // This thread's place goes straight to the oldest waiting item, if any.
    std::lock_guard lock(q.asyncLock);
    if (q.waitingAsync.empty()) {
      numThreads.fetch_sub(1);
      return;
    }
    action = std::move(q.waitingAsync.front());
    q.waitingAsync.pop_front();
  }
}

size_t Loom::WaitingAsyncCount() {
  Queues& q = TheQueues();
  std::lock_guard lock(q.asyncLock);
  return q.waitingAsync.size();
}
