#pragma once
// Internal: runs the routines that behaviours started. Each started routine is a task: the
// root coroutine frame it owns (nested routines live inside it) and the innermost coroutine
// that is waiting, with what it waits for.

#include <coroutine>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"

namespace engine {
class Behaviour;
}

namespace engine::detail {

struct RoutineTask {
  uint64_t id = 0;
  Behaviour* owner = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> leaf;
  RoutineWait wait;
  bool running = false;   // inside resume(); its frame must not be destroyed yet
  bool finished = false;  // returned, failed or stopped; the frame is gone or goes on return
};

class RoutineRunner {
 public:
  RoutineHandle Start(Behaviour& owner, Routine routine);
  void Stop(const Behaviour& owner, RoutineHandle handle);
  void StopAll(const Behaviour& owner);
  bool IsRunning(const Behaviour& owner, RoutineHandle handle) const;

  // The routine phase: frame, seconds and condition waits.
  void ResumeWaiting();
  // The end-of-frame phase.
  void ResumeEndOfFrame();
  // Frame whose end-of-frame phase ran last; an EndOfFrame awaited after it means the next.
  int64_t EndOfFrameDone() const { return m_endOfFrameDone; }

  // Destroys every frame (outside a frame only).
  void Clear();

 private:
  void Resume(RoutineTask& task);
  void Finish(RoutineTask& task);
  void Collect();
  static bool Ready(RoutineTask& task, int64_t frame, double time, double unscaledTime);

  std::vector<std::unique_ptr<RoutineTask>> m_tasks;
  std::unordered_map<uint64_t, RoutineTask*> m_byId;
  uint64_t m_nextId = 1;
  int64_t m_endOfFrameDone = 0;
  int m_resumeDepth = 0;
};

}  // namespace engine::detail
