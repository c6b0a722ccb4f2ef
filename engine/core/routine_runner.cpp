/*
 * Runs coroutines across frames on behalf of the behaviours that own them. Start registers a task
 * and runs it at once; when it awaits, SuspendTask stores the wait and the innermost coroutine,
 * and one of the two per-frame passes later resumes that coroutine. Finish marks a task as ended,
 * but its entry stays in m_tasks and m_byId until Collect, so loops and references higher up the
 * stack stay valid.
 */
#include "engine/core/routine_runner.h"

#include <algorithm>
#include <atomic>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

namespace {
std::atomic<int64_t> s_liveRoutines{0};
// Absorbs float wait lengths and summed frame times: a 0.3 s wait at dt 0.1 ends on frame 3.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

RoutinePromise::RoutinePromise() { s_liveRoutines.fetch_add(1, std::memory_order_relaxed); }
RoutinePromise::~RoutinePromise() { s_liveRoutines.fetch_sub(1, std::memory_order_relaxed); }
int64_t Routine::LiveCount() { return s_liveRoutines.load(std::memory_order_relaxed); }

namespace detail {

void SuspendTask(RoutineTask& task, std::coroutine_handle<> leaf, RoutineWait wait) {
  const TimeState& time = World::Get().Time();
  task.leaf = leaf;
  wait.frame = time.frameCount;
  switch (wait.kind) {
    case WaitKind::Seconds: wait.due += time.time; break;
    case WaitKind::SecondsRealtime: wait.due += time.unscaledTime; break;
    case WaitKind::EndOfFrame:
      // Once this frame's end phase has begun, the wait moves to the next frame; otherwise a
      // routine looping on EndOfFrame could be due again at once.
      if (World::Get().Routines().EndOfFrameDone() >= time.frameCount) wait.frame = time.frameCount + 1;
      break;
    default: break;
  }
  task.wait = std::move(wait);
}

std::exception_ptr TakeWaitError(RoutineTask& task) { return std::exchange(task.wait.error, nullptr); }

// A refused routine is freed by the parameter's destructor. The task is registered before its
// first step so that StopAll can find it during that step. A routine that ends without waiting
// still returns a non-empty handle.
RoutineHandle RoutineRunner::Start(Behaviour& owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner.m_enabledState || owner.IsDestroyPending()) {
    Log::Error("Routine not started: the behaviour is not active and enabled",
               World::Describe(owner, "StartRoutine"));
    return {};
  }
  auto task = std::make_unique<RoutineTask>();
  task->id = m_nextId++;
  task->owner = &owner;
  task->root = routine.Release();
  task->root.promise().task = task.get();
  task->leaf = task->root;
  RoutineTask& ref = *task;
  m_byId.emplace(task->id, task.get());
  m_tasks.push_back(std::move(task));
  ++owner.m_routineCount;
  Resume(ref);
  return RoutineHandle{ref.id};
}

void RoutineRunner::Stop(const Behaviour& owner, RoutineHandle handle) {
  auto it = m_byId.find(handle.id);
  if (it != m_byId.end() && it->second->owner == &owner) Finish(*it->second);
}

void RoutineRunner::StopAll(const Behaviour& owner) {
  if (owner.m_routineCount == 0) return;
  for (size_t i = 0; i < m_tasks.size() && owner.m_routineCount > 0; ++i)
    if (m_tasks[i]->owner == &owner) Finish(*m_tasks[i]);
}

bool RoutineRunner::IsRunning(const Behaviour& owner, RoutineHandle handle) const {
  auto it = m_byId.find(handle.id);
  return it != m_byId.end() && it->second->owner == &owner && !it->second->finished;
}

// While running is set, Finish must not destroy the frame being executed, so a routine stopped
// from inside is freed at the end of this method.
void RoutineRunner::Resume(RoutineTask& task) {
  task.wait.kind = WaitKind::None;
  task.running = true;
  ++m_resumeDepth;
  World::Get().EnterHook();
  task.leaf.resume();
  World::Get().LeaveHook();
  --m_resumeDepth;
  task.running = false;
  if (task.root.done()) {
    if (auto error = task.root.promise().error) World::ReportException(error, World::Describe(*task.owner, "routine"));
    Finish(task);
  }
  // Stopped from inside itself (its object deactivated or destroyed, or an explicit stop),
  // whether it then waited or ran to its end: Finish left the frame to be freed here.
  if (task.finished && task.root) {
    task.root.destroy();
    task.root = {};
  }
}

// The early return keeps the owner's count and the frame from being released twice. Destroying the
// root also frees nested routines, which are owned by awaiters in their callers' frames.
void RoutineRunner::Finish(RoutineTask& task) {
  if (task.finished) return;
  task.finished = true;
  --task.owner->m_routineCount;
  if (!task.running) {
    task.root.destroy();
    task.root = {};
  }
}

bool RoutineRunner::Ready(RoutineTask& task, int64_t frame, double time, double unscaledTime) {
  RoutineWait& wait = task.wait;
  // No wait ends in the frame it began, so WaitForSeconds{0} resumes in the next frame.
  if (frame <= wait.frame) return false;
  switch (wait.kind) {
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return time + TIME_EPSILON >= wait.due;
    case WaitKind::SecondsRealtime: return unscaledTime + TIME_EPSILON >= wait.due;
    case WaitKind::Until:
    case WaitKind::While:
      try {
        return static_cast<bool>(wait.predicate()) == (wait.kind == WaitKind::Until);
      } catch (...) {
        wait.error = std::current_exception();  // rethrown inside the routine
        return true;
      }
    default: return false;
  }
}

void RoutineRunner::ResumeWaiting() {
  const TimeState& t = World::Get().Time();
  // Routines started during the pass are appended beyond this count; they have already run their
  // first step in Start.
  const size_t count = m_tasks.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& task = *m_tasks[i];
    if (task.finished || task.running || task.wait.kind == WaitKind::EndOfFrame) continue;
    // The predicate called by Ready may itself stop the routine, hence the second look at
    // finished.
    if (Ready(task, t.frameCount, t.time, t.unscaledTime) && !task.finished) Resume(task);
  }
  Collect();
}

void RoutineRunner::ResumeEndOfFrame() {
  const int64_t frame = World::Get().Time().frameCount;
  // Set before the loop so that EndOfFrame awaited during this pass in frame 7 is recorded for
  // frame 8.
  m_endOfFrameDone = frame;
  const size_t count = m_tasks.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& task = *m_tasks[i];
    if (!task.finished && !task.running && task.wait.kind == WaitKind::EndOfFrame && task.wait.frame <= frame)
      Resume(task);
  }
  Collect();
}

void RoutineRunner::Collect() {
  // A resume further up the stack may still hold a reference to a task, so erasing waits for a
  // later pass.
  if (m_resumeDepth > 0) return;
  std::erase_if(m_tasks, [this](const std::unique_ptr<RoutineTask>& task) {
    if (!task->finished) return false;
    m_byId.erase(task->id);
    return true;
  });
}

// Finish writes to each unfinished task's owner, so those behaviours must still exist.
void RoutineRunner::Clear() {
  for (auto& task : m_tasks) Finish(*task);
  m_tasks.clear();
  m_byId.clear();
  m_endOfFrameDone = 0;
}

}  // namespace detail
}  // namespace engine
