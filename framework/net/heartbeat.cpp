#include "framework/net/heartbeat.h"

#include <exception>
#include <string>

#include "engine/platform/clock.h"
#include "framework/core/game_logger.h"
#include "framework/net/remote_connection.h"

Heartbeat::Heartbeat(RemoteConnection& connection, TimerThread::TimerFactory timers)
    : m_connection(connection), m_timers(std::move(timers)) {}

Heartbeat::~Heartbeat() {
  Stop();
  // A tick already past its start finishes before the connection it serves goes away.
  std::lock_guard running(m_tickRunning);
}

void Heartbeat::Start(uint64_t generation) {
  std::unique_ptr<TimerThread::ArmedTimer> old;
  {
    std::lock_guard lock(m_locker);
    m_countNextSendTime = 0;
    m_countNextRecvTime = 0;
    old = std::move(m_timer);
    m_timer = m_timers([this, generation] { callbackAfterPer5s(generation); }, 1, TICK_MS);
  }
  if (old) old->Stop();
}

void Heartbeat::Stop() {
  std::unique_ptr<TimerThread::ArmedTimer> old;
  {
    std::lock_guard lock(m_locker);
    old = std::move(m_timer);
  }
  if (old) old->Stop();
}

void Heartbeat::callbackAfterPer5s(uint64_t generation) {
  std::unique_lock running(m_tickRunning, std::try_to_lock);
  if (!running.owns_lock()) return;
  try {
    m_countNextSendTime += 5;
    m_countNextRecvTime += 5;
    bool sendNow = m_countNextSendTime >= SEND_HEARTBEAT_INTERVAL;
    if (sendNow) m_countNextSendTime = 0;
    m_connection.WithGeneration(generation, [&](RemoteConnection& connection) {
      if (sendNow && connection.isConnect()) connection.Send("heartbeat", nullptr);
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
