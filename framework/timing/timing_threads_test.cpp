// Real pool timers and pool work racing the main thread's arms, kills and frames; meant for
// the TSan build, and a check in every build that nothing is lost or left armed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "engine/platform/clock.h"
#include "framework/timing/loom.h"
#include "framework/timing/timer_thread.h"
#include "framework/timing/timing_test_util.h"

namespace {

class TimingThreadsTest : public EngineCase {};

// Polls cond with short sleeps; false after about 20 s (a hang, not a slow machine).
template <class Cond>
bool Eventually(Cond cond) {
  for (int i = 0; i < 20000; ++i) {
    if (cond()) return true;
    engine::Sleep(1);
  }
  return cond();
}

TEST_F(TimingThreadsTest, TimersAndPoolWorkRaceTheMainThreadCleanly) {
  constexpr int ROUNDS = 300;
  ASSERT_NE(Loom::Current(), nullptr);
  std::atomic<int> asyncRan{0}, nestedRan{0}, running{0}, maxRunning{0};
  int mainRan = 0, delayedRan = 0, delivered = 0;
  {
    TimerThread timers;
    timers.Init();
    for (uint32_t id = 1; id <= 4; ++id) {
      timers.SetTimerHandler(id, [&](const TagTimerEvent&) {
        EXPECT_TRUE(engine::Log::IsMainThread());
        ++delivered;
      });
    }
    for (int i = 0; i < ROUNDS; ++i) {
      uint32_t loopId = 1 + i % 4;
      timers.SetTimer_Loop(loopId, 1, {});
      timers.SetTimer_NTims(10 + i % 7, 1, 3, {});
      timers.SetTimer_Once(20 + i % 5, 0, {});
      if (i % 3 == 0) timers.KillTimer(loopId);
      if (i % 5 == 0) timers.KillTimer(10 + i % 7);
      Loom::RunAsync([&, i] {
        if (i % 10 == 0) Loom::RunAsync([&] { ++nestedRan; });  // from a pool thread
        int now = ++running;
        int seen = maxRunning.load();
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        ++asyncRan;
        Loom::QueueOnMainThread([&] { ++mainRan; });
        Loom::QueueOnMainThread([&] { ++delayedRan; }, 0.01f);
        --running;
      });
      engine::Engine::Step(0.005);
    }
    for (uint32_t id = 0; id < 30; ++id) timers.KillTimer(id);
    EXPECT_TRUE(Eventually([&] { return timers.UsedSlotCount() == 0; }))
        << "pending single expiries release their slots; " << timers.UsedSlotCount() << " still used";
  }  // waits for running callbacks
  const int deliveredWhileAlive = delivered;

  EXPECT_TRUE(Eventually([] { return Loom::numThreads.load() == 0 && Loom::WaitingAsyncCount() == 0; }));
  EXPECT_EQ(asyncRan.load(), ROUNDS);
  EXPECT_EQ(nestedRan.load(), ROUNDS / 10);
  EXPECT_LE(maxRunning.load(), Loom::maxThreads);
  engine::Engine::Step(0.02);
  engine::Engine::Step(0.02);
  EXPECT_EQ(mainRan, ROUNDS);
  EXPECT_EQ(delayedRan, ROUNDS);
  EXPECT_EQ(delivered, deliveredWhileAlive) << "expiries still queued when the service went are dropped";
}

}  // namespace
