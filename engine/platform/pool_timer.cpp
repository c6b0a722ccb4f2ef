/*
 * Runs a callback on pool threads from an asio timer that is armed afresh for each expiry.
 * Change() stores the due time and period and calls Schedule(), whose wait leads to Expire(); that
 * runs the callback with the mutex released, then schedules again if needed. A pending wait shares
 * ownership of the State, so the State can outlive its PoolTimer. Stop() invalidates pending
 * waits, and Dispose() also waits for a running callback.
 */
#include "engine/platform/pool_timer.h"

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/platform/thread_pool.h"

namespace engine {

using Clock = std::chrono::steady_clock;

struct PoolTimer::State : std::enable_shared_from_this<PoolTimer::State> {
  explicit State(Callback cb) : callback(std::move(cb)), timer(ThreadPool::Instance().Context()) {}

  Callback callback;
  std::mutex mutex;
  std::condition_variable idle;
  asio::steady_timer timer;  // every call on it is made under mutex
  Clock::time_point due;
  int64_t periodMs = 0;
  bool armed = false;
  bool stopped = false;
  bool running = false;
  bool rearmAfterRun = false;  // Change() was called while the callback ran
  std::thread::id runningThread;
  uint64_t generation = 0;  // only the wait armed last may run the callback

  void Schedule() {  // mutex held
    if (running) {
      rearmAfterRun = true;
      return;
    }
    // Cancelling cannot recall a handler already queued as successful; its older generation makes
    // Expire() ignore it.
    ++generation;
    timer.cancel();
    if (!armed) return;
    timer.expires_at(due);
    timer.async_wait([self = shared_from_this(), gen = generation](const asio::error_code& ec) {
      if (!ec) self->Expire(gen);
    });
  }

  void Expire(uint64_t gen) {
    std::unique_lock lock(mutex);
    if (stopped || gen != generation) return;
    running = true;
    runningThread = std::this_thread::get_id();
    // The callback may call Change() or Stop() on its own timer, which would deadlock if the mutex
    // were still held.
    lock.unlock();

    RunGuarded(callback, "pool timer callback");

    lock.lock();
    running = false;
    runningThread = {};
    if (!stopped) {
      // Change() has already stored the new due time and period, so the periodic step below must
      // not advance them.
      if (rearmAfterRun) {
        rearmAfterRun = false;
        Schedule();
      } else if (gen == generation) {
        if (periodMs > 0) {
          // With due at 1000 and a period of 100, a callback returning at 1030 gives 1100; one
          // returning at 1250 gives 1250, and the following expiry counts from there.
          due = std::max(due + std::chrono::milliseconds(periodMs), Clock::now());
        } else {
          armed = false;
        }
        Schedule();
      }
    }
    // Needed after a stop too, since Dispose() may be waiting for this run to end.
    idle.notify_all();
  }
};

namespace {

void CheckTime(int64_t ms, const char* what) {
  if (ms < PoolTimer::INFINITE)
    throw std::invalid_argument(std::string("pool timer ") + what + " must be INFINITE or >= 0, got " +
                                std::to_string(ms));
}

}  // namespace

PoolTimer::PoolTimer(Callback callback, int64_t dueMs, int64_t periodMs)
    : m_state(std::make_shared<State>(std::move(callback))) {
  // Arming waits until m_state owns the State, because Schedule() calls shared_from_this().
  if (!Change(dueMs, periodMs)) throw std::logic_error("new pool timer refused to arm");
}

PoolTimer::~PoolTimer() { Dispose(); }

bool PoolTimer::Change(int64_t dueMs, int64_t periodMs) {
  // Both times are checked before anything changes, so a throw leaves the old schedule in force.
  CheckTime(dueMs, "due time");
  CheckTime(periodMs, "period");
  std::lock_guard lock(m_state->mutex);
  if (m_state->stopped) return false;
  m_state->armed = dueMs != INFINITE;
  m_state->due = Clock::now() + std::chrono::milliseconds(m_state->armed ? dueMs : 0);
  m_state->periodMs = periodMs == INFINITE ? 0 : periodMs;
  m_state->Schedule();
  return true;
}

void PoolTimer::Stop() {
  std::lock_guard lock(m_state->mutex);
  if (m_state->stopped) return;
  m_state->stopped = true;
  m_state->armed = false;
  ++m_state->generation;
  m_state->timer.cancel();
}

void PoolTimer::Dispose() {
  Stop();
  std::unique_lock lock(m_state->mutex);
  auto me = std::this_thread::get_id();
  // Without the thread comparison, a callback that disposes of its own timer would wait for itself
  // forever.
  m_state->idle.wait(lock, [&] { return !m_state->running || m_state->runningThread == me; });
}

namespace {

// Destroying this destroys m_timer, which is where the wait for a running callback happens.
class PoolArmedTimer final : public ArmedTimer {
 public:
  PoolArmedTimer(std::function<void()> onExpiry, int64_t dueMs, int64_t periodMs) : m_timer(std::move(onExpiry), dueMs, periodMs) {}
  void Stop() override { m_timer.Stop(); }

 private:
  PoolTimer m_timer;
};

}  // namespace

TimerFactory PoolTimerFactory() {
  return [](std::function<void()> onExpiry, int64_t dueMs, int64_t periodMs) -> std::unique_ptr<ArmedTimer> {
    return std::make_unique<PoolArmedTimer>(std::move(onExpiry), dueMs, periodMs);
  };
}

}  // namespace engine
