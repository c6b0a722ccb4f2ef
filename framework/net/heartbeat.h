#pragma once
// Heartbeat: a 5-second tick on a pool timer that sends "heartbeat" every 15 s while
// connected and disconnects a connection that has heard nothing for 40 s.
//
// Threads: Start and Stop from any thread; the tick runs on the timer's thread and never
// overlaps itself. Stop and Start cancel the old timer without waiting (it is disposed on the
// thread pool), so both are safe under the connection lock. The destructor waits for a
// running tick, so it must not run under that lock; no tick touches the heartbeat after it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/net/net_clock.h"

class RemoteConnection;

class Heartbeat {
 public:
  static constexpr int SEND_HEARTBEAT_INTERVAL = 15;
  static constexpr int NETWORK_TIMOUT = 40;
  static constexpr int64_t TICK_MS = 5000;

  Heartbeat(RemoteConnection& connection, engine::TimerFactory timers);
  ~Heartbeat();
  Heartbeat(const Heartbeat&) = delete;
  Heartbeat& operator=(const Heartbeat&) = delete;

  // Zeroes the counters and arms the tick (first after 1 ms, then every 5 s) for the
  // connection's current generation; a tick of an older generation does nothing.
  void Start(uint64_t generation);
  void Stop();
  // One tick; runs only from the timer, through the guard that keeps it from outliving this.
  void callbackAfterPer5s(uint64_t generation);

  // Whole seconds from tick to now (both in 100 ns ticks), truncated towards zero.
  static int64_t getElapsedByTick(int64_t tick, int64_t nowTicks);

  int countNextSendTime() const { return m_countNextSendTime; }
  int countNextRecvTime() const { return m_countNextRecvTime; }

 private:
  // Shared with the timer callbacks: held while a tick runs, owner cleared at destruction.
  struct TickGuard {
    std::mutex running;
    Heartbeat* owner = nullptr;
  };
  static void Retire(std::unique_ptr<engine::ArmedTimer> timer);

  std::atomic<int> m_countNextSendTime{0};
  std::atomic<int> m_countNextRecvTime{0};
  RemoteConnection& m_connection;
  engine::TimerFactory m_timers;
  std::mutex m_locker;  // guards m_timer
  std::unique_ptr<engine::ArmedTimer> m_timer;
  std::shared_ptr<TickGuard> m_guard;
};
