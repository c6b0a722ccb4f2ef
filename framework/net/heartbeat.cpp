/*
 * Runs the periodic check that keeps a connection alive or drops it when silent. Start arms a
 * timer whose callback reaches the heartbeat through a shared guard, and the tick then acts on the
 * connection only through WithGeneration. m_locker covers swapping the timer, while the guard's
 * mutex covers a running tick.
 */
#include "framework/net/heartbeat.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/platform/clock.h"
#include "engine/platform/thread_pool.h"
#include "framework/core/game_logger.h"
#include "framework/net/remote_connection.h"

Heartbeat::Heartbeat(RemoteConnection& connection, engine::TimerFactory timers)
    : m_connection(connection), m_timers(std::move(timers)), m_guard(std::make_shared<TickGuard>()) {
  m_guard->owner = this;
}

Heartbeat::~Heartbeat() {
  std::unique_ptr<engine::ArmedTimer> last;
  {
    std::lock_guard lock(m_locker);
    // Taken out in a scope of its own: a running tick may call Stop, which needs m_locker, so
    // holding that while waiting for the tick below would deadlock.
    last = std::move(m_timer);
  }
  {
    std::lock_guard running(m_guard->running);
    m_guard->owner = nullptr;
  }
  last.reset();
}

// Disposing a timer waits for its running callback, which may be waiting for the connection
// lock that the caller holds; the pool does that wait instead.
void Heartbeat::Retire(std::unique_ptr<engine::ArmedTimer> timer) {
  if (!timer) return;
  timer->Stop();
  // Only the pool item ever holds the timers it frees, so none is freed on this thread.
  static std::mutex lock;
  static auto* retired = new std::vector<std::unique_ptr<engine::ArmedTimer>>();  // leaked on purpose
  {
    std::lock_guard guard(lock);
    retired->push_back(std::move(timer));
  }
  engine::ThreadPool::Instance().Post([] {
    std::vector<std::unique_ptr<engine::ArmedTimer>> batch;
    {
      std::lock_guard guard(lock);
      // Swapped out under the lock but freed after it is released, so a slow wait for a callback
      // does not block Retire. One item may free several timers and leave a later item an empty
      // batch.
      batch.swap(*retired);
    }
  });
}

void Heartbeat::Start(uint64_t generation) {
  std::lock_guard lock(m_locker);
  m_countNextSendTime = 0;
  m_countNextRecvTime = 0;
  Retire(std::move(m_timer));
  // Stored under m_locker, so a first tick that calls Stop at once waits until the new timer is in
  // place.
  m_timer = m_timers(
    [guard = m_guard, generation] {
      // A callback that finds another tick running skips its turn instead of queueing behind it.
      std::unique_lock running(guard->running, std::try_to_lock);
      if (running.owns_lock() && guard->owner) guard->owner->callbackAfterPer5s(generation);
    },
    1, TICK_MS);
}

void Heartbeat::Stop() {
  std::lock_guard lock(m_locker);
  Retire(std::move(m_timer));
}

void Heartbeat::callbackAfterPer5s(uint64_t generation) {
  try {
    m_countNextSendTime += 5;
    m_countNextRecvTime += 5;
    // Ticks add 5, so the third one reaches 15, about 10 s after Start because the first comes
    // after 1 ms. The counter restarts even if the connection turns out not to be connected, so
    // that send is skipped, not postponed.
    bool sendNow = m_countNextSendTime >= SEND_HEARTBEAT_INTERVAL;
    if (sendNow) m_countNextSendTime = 0;
    m_connection.WithGeneration(generation, [&](RemoteConnection& connection) {
      if (sendNow && connection.isConnect()) connection.Send("heartbeat", nullptr);
      // Silence is measured by the connection, not by m_countNextRecvTime. It is looked at once a
      // tick, so the limit can be noticed up to 5 s late.
      if (connection.SilentSeconds() >= NETWORK_TIMOUT) {
        Stop();
        m_countNextRecvTime = 0;
        connection.Disconnect();
      }
    });
  } catch (const std::exception& e) {
    GameLogger::LogError(std::string("Heartbeat error: ") + e.what());
  } catch (...) {
    GameLogger::LogError("Heartbeat error: unknown");
  }
}

int64_t Heartbeat::getElapsedByTick(int64_t tick, int64_t nowTicks) {
  return (nowTicks - tick) / engine::TICKS_PER_SECOND;
}
