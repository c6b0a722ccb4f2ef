#pragma once
// A timer whose callback runs on a pool thread after a due time and then, optionally, every
// period, like .NET's System.Threading.Timer.
//
// Times are milliseconds. A due time of INFINITE leaves the timer unarmed; a period of 0 or
// INFINITE means a single expiry. Callbacks of one timer never overlap: the next expiry is
// scheduled when the callback returns, on the original cadence (due + k * period), and an
// expiry that is already late runs at once rather than being skipped or doubled.

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class PoolTimer {
 public:
  using Callback = std::function<void()>;
  static constexpr int64_t INFINITE = -1;

  // Arms at once. dueMs and periodMs must be INFINITE or >= 0 (std::invalid_argument).
  PoolTimer(Callback callback, int64_t dueMs, int64_t periodMs = INFINITE);
  // Dispose().
  ~PoolTimer();

  PoolTimer(const PoolTimer&) = delete;
  PoolTimer& operator=(const PoolTimer&) = delete;

  // Re-arms with a new due time (from now) and period; an expiry pending under the old
  // schedule is dropped. False once the timer is stopped or disposed.
  bool Change(int64_t dueMs, int64_t periodMs = INFINITE);

  // No callback starts after this returns; a callback already running may still be finishing.
  // Never blocks, so it is safe while holding a lock that the callback also takes.
  void Stop();

  // Stop(), then waits until a running callback has returned: once this returns no callback
  // runs or is running. Called from the timer's own callback it does not wait for itself.
  // Must not be called while holding a lock that the callback takes (use Stop there).
  void Dispose();

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

// A periodic timer as the services that arm one see it, so their tests can fire it by hand.
// Stop never waits; destroying it waits for a running callback.
class ArmedTimer {
 public:
  virtual ~ArmedTimer() = default;
  virtual void Stop() = 0;
};

// Arms onExpiry after dueMs and then every periodMs (0: once).
using TimerFactory = std::function<std::unique_ptr<ArmedTimer>(std::function<void()> onExpiry, int64_t dueMs, int64_t periodMs)>;

// Arms PoolTimers.
TimerFactory PoolTimerFactory();

}  // namespace engine
