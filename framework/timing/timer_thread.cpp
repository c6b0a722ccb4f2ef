/*
 * Arms timers from a factory in a fixed table of slots and keeps one record per event id. An
 * expiry enters OnEventTimer, which takes m_mutex, frees the slot of a single timer, updates or
 * removes the record and arms the next expiry of a count timer. If the id has a handler, the event
 * is queued through Loom, and Handlers::Deliver later calls the handler. Where both locks are
 * needed, m_mutex is taken before the handlers' mutex. Until Init has sized the table, arming
 * calls find no slot and do nothing.
 */
#include "framework/timing/timer_thread.h"

#include "engine/platform/format.h"
#include "framework/core/game_logger.h"
#include "framework/timing/loom.h"

namespace {

// Only a marker in loop records: the code tests isForever, so a count timer of 999 still counts
// down.
constexpr uint32_t LOOP_TIMES_FOREVER = 999;
constexpr int64_t ONE_SECOND_MS = 1000;

// Linear from slot 0, so the lowest free slot is taken.
int LowestFree(const std::vector<std::unique_ptr<TimerThread::ArmedTimer>>& slots) {
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

struct TimerThread::Handlers {
  struct Entry {
    TimerHandler handler;
    uint64_t minGeneration = 0;  // expiries of older records were killed
  };
  std::mutex mutex;
  std::unordered_map<uint32_t, Entry> byId;

  void Deliver(const TagTimerEvent& ev) {
    // The handler is copied under the lock and called after it is released, so it may itself call
    // SetTimerHandler or KillTimer, which take this mutex.
    TimerHandler handler;
    {
      std::lock_guard lock(mutex);
      auto it = byId.find(ev.idTimeEvent);
      if (it == byId.end() || ev.generation < it->second.minGeneration) return;
      handler = it->second.handler;
    }
    handler(ev);
  }
};

TimerThread& TimerThread::instance() {
  // Armed timers call back through a raw this pointer, which stays valid because the service is
  // never deleted.
  static TimerThread* service = new TimerThread();
  return *service;
}

TimerThread::TimerThread(TimerFactory factory)
    : m_factory(std::move(factory)), m_handlers(std::make_shared<Handlers>()) {}

TimerThread::~TimerThread() {
  {
    std::lock_guard lock(m_handlers->mutex);
    m_handlers->byId.clear();  // deliveries still queued find no handler
  }
  Released released;
  {
    std::lock_guard lock(m_mutex);
    for (auto& timer : m_tmrArray) {
      if (!timer) continue;
      timer->Stop();
      released.push_back(std::move(timer));
    }
  }
  released.clear();  // waits for running callbacks, which find every slot empty
}

bool TimerThread::Init() {
  {
    std::lock_guard lock(m_mutex);
    if (m_initialized) return true;
    m_initialized = true;
    m_tmrArray.resize(MAX_TMR_EVENT);
    m_slotArm.assign(MAX_TMR_EVENT, 0);
  }
  // Called after the block above has let go of m_mutex, which SetTimer_Loop locks itself and which
  // is not recursive.
  SetTimer_Loop(static_cast<uint32_t>(TimerID::OneSecond), ONE_SECOND_MS, {});
  return true;
}

int TimerThread::FindNullIndex() const {
  std::lock_guard lock(m_mutex);
  return LowestFree(m_tmrArray);
}

bool TimerThread::CheckDueTime(const char* operation, uint32_t id, int64_t dueTime, bool positive) const {
  if (positive ? dueTime > 0 : dueTime >= 0) return true;
  GameLogger::LogError(engine::Format("TimerThread.{0}: due time {1} ms is not {2} (event {3})", operation, dueTime,
                                      positive ? "> 0" : ">= 0", id));
  return false;
}

uint64_t TimerThread::ArmLocked(int slot, uint32_t id, int64_t dueTime, int64_t period, std::vector<std::any> param,
                                uint64_t generation) {
  uint64_t arm = m_nextArm++;
  TagTimerEvent ev{id, std::move(param), generation};
  bool single = period == 0;
  // Even a timer due at once cannot overtake the two assignments here, as its callback blocks on
  // m_mutex until the caller lets go. For the same reason the factory must not run the callback
  // inside this call.
  m_tmrArray[slot] =
      m_factory([this, ev = std::move(ev), slot, arm, single] { OnEventTimer(ev, slot, arm, single); }, dueTime, period);
  m_slotArm[slot] = arm;
  return arm;
}

void TimerThread::AddRecordLocked(int slot, uint32_t id, int64_t dueTime, uint32_t loopTimes, bool isForever,
                                  std::vector<std::any> param) {
  // The parameters are copied into the record and then moved into the timer. The arm serial stays
  // 0 until ArmLocked returns it.
  TagTimer record{dueTime, loopTimes, isForever, static_cast<uint32_t>(slot), param, m_nextGeneration++, 0};
  record.tmrArm = ArmLocked(slot, id, dueTime, isForever ? dueTime : 0, std::move(param), record.generation);
  m_timerStoriage.emplace(id, std::move(record));
}

void TimerThread::FreeSlotLocked(int slot, uint64_t arm, Released& released) {
  if (slot < 0 || slot >= static_cast<int>(m_tmrArray.size())) return;
  auto& timer = m_tmrArray[slot];
  // A slot may have been freed and taken again since the caller noted it; only a matching serial
  // proves it still holds the same timer.
  if (!timer || m_slotArm[slot] != arm) return;
  timer->Stop();
  released.push_back(std::move(timer));
}

void TimerThread::SetTimer_Loop(uint32_t idTimeEvent, int64_t dueTime, std::vector<std::any> dwParam) {
  // Zero is refused because ArmLocked reads a period of 0 as a single expiry.
  if (!CheckDueTime("SetTimer_Loop", idTimeEvent, dueTime, true)) return;
  std::lock_guard lock(m_mutex);
  int slot = LowestFree(m_tmrArray);
  if (slot < 0 || m_timerStoriage.contains(idTimeEvent)) return;
  AddRecordLocked(slot, idTimeEvent, dueTime, LOOP_TIMES_FOREVER, true, std::move(dwParam));
}

void TimerThread::SetTimer_Once(uint32_t idTimeEvent, int64_t dueTime, std::vector<std::any> dwParam) {
  if (!CheckDueTime("SetTimer_Once", idTimeEvent, dueTime, false)) return;
  std::lock_guard lock(m_mutex);
  int slot = LowestFree(m_tmrArray);
  // Leaves before the count is raised, so the count never includes an expiry that got no slot.
  if (slot < 0) return;
  auto it = m_timerStoriage.find(idTimeEvent);
  if (it == m_timerStoriage.end()) {
    AddRecordLocked(slot, idTimeEvent, dueTime, 1, false, std::move(dwParam));
    return;
  }
  if (it->second.isForever) return;
  // The extra expiry uses its own dueTime and parameters but the record's generation, so it counts
  // against the same record.
  ++it->second.loopTimes;
  ArmLocked(slot, idTimeEvent, dueTime, 0, std::move(dwParam), it->second.generation);
}

void TimerThread::SetTimer_NTims(uint32_t idTimeEvent, int64_t dueTime, uint32_t loopTimes,
                                 std::vector<std::any> dwParam) {
  if (!CheckDueTime("SetTimer_NTims", idTimeEvent, dueTime, false)) return;
  std::lock_guard lock(m_mutex);
  SetTimerNTimsLocked(idTimeEvent, dueTime, loopTimes, std::move(dwParam));
}

void TimerThread::SetTimerNTimsLocked(uint32_t id, int64_t dueTime, uint32_t loopTimes, std::vector<std::any> param) {
  int slot = LowestFree(m_tmrArray);
  if (slot < 0) return;
  auto it = m_timerStoriage.find(id);
  if (it == m_timerStoriage.end()) {
    AddRecordLocked(slot, id, dueTime, loopTimes, false, std::move(param));
    return;
  }
  // An existing record keeps its count, and the loopTimes argument goes unused: OnEventTimer has
  // already lowered the count before it re-arms through here.
  ArmLocked(slot, id, dueTime, 0, std::move(param), it->second.generation);
}

void TimerThread::KillTimer(uint32_t idTimeEvent) {
  Released released;  // destroyed after the lock below is let go
  std::lock_guard lock(m_mutex);
  auto it = m_timerStoriage.find(idTimeEvent);
  if (it == m_timerStoriage.end()) return;
  // Stops only the timer armed with the record. Later re-arms and extra expiries stay armed; when
  // they fire, they free their own slots and fail the generation check in OnEventTimer.
  FreeSlotLocked(static_cast<int>(it->second.tmrIndex), it->second.tmrArm, released);
  m_timerStoriage.erase(it);
  std::lock_guard handlersLock(m_handlers->mutex);
  // The next record gets exactly this generation, so its events pass while queued older ones are
  // dropped: after a kill that sets 4, generation 3 is refused and 4 is delivered.
  if (auto h = m_handlers->byId.find(idTimeEvent); h != m_handlers->byId.end()) h->second.minGeneration = m_nextGeneration;
}

void TimerThread::OnEventTimer(const TagTimerEvent& ev, int slot, uint64_t arm, bool single) {
  Released released;  // destroyed after the lock below is let go
  std::lock_guard lock(m_mutex);
  // Done before the re-arm below, so a count timer finds a free slot even when the table was full.
  if (single) FreeSlotLocked(slot, arm, released);  // its only expiry is this one
  auto it = m_timerStoriage.find(ev.idTimeEvent);
  if (it == m_timerStoriage.end() || it->second.generation != ev.generation) return;  // killed
  if (!it->second.isForever) {  // a loop record never changes here
    TagTimer& record = it->second;
    // Counts 0 and 1 both take the other branch, so the unsigned count never wraps below zero.
    if (record.loopTimes >= 2) {
      --record.loopTimes;
      SetTimerNTimsLocked(ev.idTimeEvent, record.dueTime, record.loopTimes, {});
    } else {
      // Has an effect only if a timer armed later used up the last count while the record's first
      // timer was still pending.
      FreeSlotLocked(static_cast<int>(record.tmrIndex), record.tmrArm, released);
      m_timerStoriage.erase(it);
    }
  }
  {
    // An expiry with no handler at this moment is dropped, not kept for a handler set later.
    std::lock_guard handlersLock(m_handlers->mutex);
    if (!m_handlers->byId.contains(ev.idTimeEvent)) return;
  }
  Loom::QueueOnMainThread([handlers = m_handlers, ev] { handlers->Deliver(ev); });
}

void TimerThread::SetTimerHandler(uint32_t idTimeEvent, TimerHandler handler) {
  if (handler) Loom::Initialize();
  std::lock_guard lock(m_handlers->mutex);
  if (handler) {
    // Replacing a handler keeps the entry's minGeneration, so killed expiries stay dropped.
    m_handlers->byId[idTimeEvent].handler = std::move(handler);
  } else {
    m_handlers->byId.erase(idTimeEvent);
  }
}

bool TimerThread::TryGetTimer(uint32_t idTimeEvent, TagTimer& out) const {
  std::lock_guard lock(m_mutex);
  auto it = m_timerStoriage.find(idTimeEvent);
  if (it == m_timerStoriage.end()) return false;
  out = it->second;
  return true;
}

int TimerThread::UsedSlotCount() const {
  std::lock_guard lock(m_mutex);
  int used = 0;
  for (const auto& timer : m_tmrArray) used += timer ? 1 : 0;
  return used;
}

bool TimerThread::IsSlotUsed(int slot) const {
  std::lock_guard lock(m_mutex);
  return slot >= 0 && slot < static_cast<int>(m_tmrArray.size()) && m_tmrArray[slot];
}
