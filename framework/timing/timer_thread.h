#pragma once
// A process-wide timer service keyed by numeric event ids, on pool timers.
//
// Each armed timer takes one of MAX_TMR_EVENT slots. A single expiry frees its own slot when
// it fires, so re-arms of count timers never pile up; a loop timer keeps its slot until
// KillTimer. Every record carries a generation, and each armed timer the generation of the
// record it was armed for, so an expiry that was already on its way when its id was killed
// and armed again never consumes the new record.
//
// Expiries update the records on a pool thread under one service lock. Game code hears of
// them only through SetTimerHandler: the handler runs on the main thread, from Loom's
// per-frame drain. Public operations may be called from any thread; pool timers are always
// cancelled without waiting while the lock is held, so a callback blocked on the lock never
// deadlocks a caller.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/platform/pool_timer.h"

enum class TimerID : uint32_t { OneSecond = 0 };

constexpr int MAX_TMR_EVENT = 9999;

// The record of one event id.
struct TagTimer {
  int64_t dueTime = 0;  // ms; also the period of a loop timer
  uint32_t loopTimes = 0;  // expiries still to come; 999 for a loop timer
  bool isForever = false;
  uint32_t tmrIndex = 0;  // slot armed when the record was created
  std::vector<std::any> param;
  uint64_t generation = 0;  // unique per record; stale expiries carry an older one
  uint64_t tmrArm = 0;      // serial of the timer armed in tmrIndex, so a reused slot is spared
};

// What an armed timer hands back at its expiry, and what a timer handler receives.
struct TagTimerEvent {
  uint32_t idTimeEvent = 0;
  std::vector<std::any> param;  // of the call that armed it; empty for re-arms
  uint64_t generation = 0;      // of the record it was armed for
};

class TimerThread {
 public:
  // One armed platform timer; destroyed only with the service lock released, as its
  // destruction may wait for a running callback. Tests inject a manual factory.
  using ArmedTimer = engine::ArmedTimer;
  using TimerFactory = engine::TimerFactory;
  // Called on the main thread for each expiry of its id that found its record.
  using TimerHandler = std::function<void(const TagTimerEvent&)>;

  // The process-wide service on engine pool timers; created on first use, never destroyed.
  static TimerThread& instance();

  explicit TimerThread(TimerFactory factory = engine::PoolTimerFactory());
  // Stops every armed timer, waits for running callbacks and drops undelivered expiries.
  ~TimerThread();
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  // Allocates the slots and arms the loop timer OneSecond (1000 ms). A second call does nothing.
  bool Init();

  // Periodic: ignored when the id has a record; dueTime must be > 0.
  void SetTimer_Loop(uint32_t idTimeEvent, int64_t dueTime, std::vector<std::any> dwParam);
  // One expiry, or one more for an existing count timer; ignored for a loop id. dueTime >= 0.
  void SetTimer_Once(uint32_t idTimeEvent, int64_t dueTime, std::vector<std::any> dwParam);
  // Count timer of loopTimes expiries (0 and 1 both mean one), dueTime apart. dueTime >= 0.
  void SetTimer_NTims(uint32_t idTimeEvent, int64_t dueTime, uint32_t loopTimes, std::vector<std::any> dwParam);
  // Forgets the id; its own slot is freed and its pending expiries change nothing.
  void KillTimer(uint32_t idTimeEvent);

  // Lowest free slot, or -1 when all are taken (or before Init).
  int FindNullIndex() const;

  // Main thread. An empty handler removes it. Expiries queued before a KillTimer of the id
  // are not delivered. Initialises Loom, which delivers them.
  void SetTimerHandler(uint32_t idTimeEvent, TimerHandler handler);

  // Inspection, for tests and diagnostics.
  bool TryGetTimer(uint32_t idTimeEvent, TagTimer& out) const;
  int UsedSlotCount() const;
  bool IsSlotUsed(int slot) const;

 private:
  struct Handlers;
  using Released = std::vector<std::unique_ptr<ArmedTimer>>;

  // The expiry handler, on a pool thread (or the test's thread with a manual factory).
  void OnEventTimer(const TagTimerEvent& ev, int slot, uint64_t arm, bool single);

  // The *Locked forms assume m_mutex is held.
  // Returns the new timer's serial.
  uint64_t ArmLocked(int slot, uint32_t id, int64_t dueTime, int64_t period, std::vector<std::any> param,
                     uint64_t generation);
  void AddRecordLocked(int slot, uint32_t id, int64_t dueTime, uint32_t loopTimes, bool isForever,
                       std::vector<std::any> param);
  void SetTimerNTimsLocked(uint32_t id, int64_t dueTime, uint32_t loopTimes, std::vector<std::any> param);
  // Frees the slot only while it still holds the timer armed as `arm`.
  void FreeSlotLocked(int slot, uint64_t arm, Released& released);
  bool CheckDueTime(const char* operation, uint32_t id, int64_t dueTime, bool positive) const;

  const TimerFactory m_factory;
  mutable std::mutex m_mutex;
  bool m_initialized = false;
  std::vector<std::unique_ptr<ArmedTimer>> m_tmrArray;
  std::vector<uint64_t> m_slotArm;  // arm serial of the timer in each slot
  std::unordered_map<uint32_t, TagTimer> m_timerStoriage;
  uint64_t m_nextGeneration = 1;
  uint64_t m_nextArm = 1;
  // Shared with deliveries queued on the main thread, which may outlive the service.
  std::shared_ptr<Handlers> m_handlers;
};
