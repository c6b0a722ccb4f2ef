#pragma once
// The clocks and timers the connection and its heartbeat read, injectable so tests step time.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/platform/clock.h"

// An armed periodic timer. Stop never waits; destroying it waits for a running callback.
class NetTimer {
 public:
  virtual ~NetTimer() = default;
  virtual void Stop() = 0;
};

// Arms onExpiry after dueMs and then every periodMs.
using NetTimerFactory = std::function<std::unique_ptr<NetTimer>(std::function<void()> onExpiry, int64_t dueMs, int64_t periodMs)>;

// Timers on the engine's thread pool.
NetTimerFactory PoolNetTimers();

struct NetClock {
  // Monotonic nanoseconds: silence and send deadlines.
  std::function<int64_t()> steadyNanoseconds = engine::MonotonicNanoseconds;
  // Local wall-clock ticks (100 ns): the exposed lastRecvTick and lastSendTick.
  std::function<int64_t()> localTicks = engine::LocalNowTicks;
  // The heartbeat's periodic timer.
  NetTimerFactory timers = PoolNetTimers();
};
