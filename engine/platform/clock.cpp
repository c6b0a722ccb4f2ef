/*
 * Turns system clock readings into 100 ns ticks and measures intervals with a stopwatch. The
 * wall-clock functions take seconds and nanoseconds from one reading, so the two parts belong
 * together. The stopwatch adds each finished run to a sum and counts the open run only when asked.
 */
#include "engine/platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace engine {

int64_t UtcNowTicks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The nanoseconds are cut to whole ticks: 1 s and 250 ns past the epoch gives UNIX_EPOCH_TICKS +
  // 10,000,002.
  return UNIX_EPOCH_TICKS + static_cast<int64_t>(now.tv_sec) * TICKS_PER_SECOND + now.tv_nsec / 100;
}

int64_t LocalNowTicks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm_gmtoff includes daylight saving, so this matches the zone's current offset.
  int64_t seconds = static_cast<int64_t>(now.tv_sec) + local.tm_gmtoff;
  return UNIX_EPOCH_TICKS + seconds * TICKS_PER_SECOND + now.tv_nsec / 100;
}

int64_t UnixNowMilliseconds() { return (UtcNowTicks() - UNIX_EPOCH_TICKS) / TICKS_PER_MILLISECOND; }

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Sleep(int64_t ms) {
  if (ms <= 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Stopwatch::Start() {
  // A second Start must not move m_startedAt, or the time already run would be lost.
  if (m_running) return;
  m_startedAt = m_now();
  m_running = true;
}

void Stopwatch::Stop() {
  if (!m_running) return;
  m_accumulated += m_now() - m_startedAt;
  m_running = false;
}

void Stopwatch::Reset() {
  m_running = false;
  m_accumulated = 0;
}

void Stopwatch::Restart() {
  Reset();
  Start();
}

int64_t Stopwatch::ElapsedNanoseconds() const {
  return m_running ? m_accumulated + (m_now() - m_startedAt) : m_accumulated;
}

}  // namespace engine
