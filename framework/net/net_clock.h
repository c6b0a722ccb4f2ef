#pragma once
// The clocks and timers the connection and its heartbeat read, injectable so tests step time.

#include <cstdint>
#include <functional>

#include "engine/platform/clock.h"
#include "engine/platform/pool_timer.h"

struct NetClock {
  // Monotonic nanoseconds: silence and send deadlines.
  std::function<int64_t()> steadyNanoseconds = engine::MonotonicNanoseconds;
  // Local wall-clock ticks (100 ns): the exposed lastRecvTick and lastSendTick.
  std::function<int64_t()> localTicks = engine::LocalNowTicks;
  // The heartbeat's periodic timer.
  engine::TimerFactory timers = engine::PoolTimerFactory();
};
