/*
 * Tests Loom by stepping the engine by hand and checking on which frame queued work runs, what
 * gets logged and how the pool cap behaves. The main-thread cases need no waiting, since a drain
 * happens only inside Engine::Step. The pool cases use real threads, held and counted by a Gate.
 */
#include "framework/timing/loom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/clock.h"
#include "framework/timing/timing_test_util.h"

namespace {

class LoomTest : public EngineCase {
 protected:
  void SetUp() override {
    EngineCase::SetUp();
    // Creates the component up front; without one, nothing would drain the queues during a step.
    ASSERT_NE(Loom::Current(), nullptr);
  }
};

TEST_F(LoomTest, DelayedActionRunsOnTheFirstFrameAtOrAfterItsTime) {
  struct Row {
    double dt;
    int framesBefore;  // frames stepped before queueing
    float delay;
    int expectedFrame;
  };
  // The expected frame is the first whose time reaches queue time plus delay. With dt 0.3, frame 1
  // is at 0.3 and frame 2 at 0.6, so 0.5 falls due on 2. Queued after 3 frames of 0.125, the item
  // is due at 0.375 + 0.5 = 0.875, which is frame 7.
  const std::vector<Row> rows = {
      {0.125, 0, 0.5f, 4},
      {0.1, 0, 0.5f, 5},  // 5 x 0.1 sums to a hair under 0.5
      {0.3, 0, 0.5f, 2},
      {0.125, 3, 0.5f, 7},
      {1.0 / 60, 10, 0.5f, 40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "dt " << row.dt << " after " << row.framesBefore);
    // Expected frames are absolute, so each row needs the count to start over; the reset also
    // removes the Loom, hence the call after it.
    engine::Engine::Reset();
    Loom::Current();
    Steps(row.framesBefore, row.dt);
    int64_t ranIn = -1;
    Loom::QueueOnMainThread([&] { ranIn = engine::Time::frameCount(); }, row.delay);
    // Steps to three frames past the expected one, so a late run shows its real frame instead of
    // -1.
    for (int i = 0; i < row.expectedFrame + 3 - row.framesBefore; ++i) {
      engine::Engine::Step(row.dt);
    }
    EXPECT_EQ(ranIn, row.expectedFrame);
  }
}

TEST_F(LoomTest, ThrowingActionIsLoggedAndTheRestOfTheFrameStillRuns) {
  std::vector<std::string> ran;
  Loom::QueueOnMainThread([&] { ran.push_back("a"); });
  Loom::QueueOnMainThread([] { throw std::runtime_error("boom"); });
  Loom::QueueOnMainThread([&] {
    ran.push_back("b");
    Loom::QueueOnMainThread([&] { ran.push_back("queued during the drain"); });
  });
  // Due at 0.01, so the single step of 0.02 drains these in the same Update, after the immediate
  // actions.
  Loom::QueueOnMainThread([] { throw std::logic_error("late boom"); }, 0.01f);
  Loom::QueueOnMainThread([&] { ran.push_back("delayed"); }, 0.01f);
  Loom::QueueOnMainThread(nullptr);
  engine::Engine::Step(0.02);
  // The nested action is missing because Update had already swapped the queue out before running
  // it.
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "delayed"}));
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "Loom: main-thread action threw: boom");
  EXPECT_EQ(Errors()[1], "Loom: delayed main-thread action threw: late boom");
  engine::Engine::Step(0.02);
  EXPECT_EQ(ran.back(), "queued during the drain");
}

TEST_F(LoomTest, SurvivesSceneChangesAndIsRemadeAfterItsObjectGoes) {
  Loom* loom = Loom::Current();
  EXPECT_EQ(loom->GetSceneObject()->Name(), "Loom");
  engine::LoadScene("next");
  EXPECT_EQ(Loom::Current(), loom);

  int ran = 0;
  Loom::QueueOnMainThread([&] { ++ran; });
  loom->SetEnabled(false);
  Loom* second = Loom::Current();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, loom) << "a disabled Loom is forgotten, not returned";
  // OnEnable finds the second instance recorded and leaves it, so this one's Update returns early.
  loom->SetEnabled(true);
  engine::Engine::Step(0.02);
  EXPECT_EQ(ran, 1) << "drained once, by the recorded instance only";

  Loom::QueueOnMainThread([&] { ++ran; });
  engine::Engine::Reset();  // every object goes
  engine::Engine::Step(0.02);
  // The queue outlives the component, so the action is neither run nor lost here.
  EXPECT_EQ(ran, 1);
  ASSERT_NE(Loom::Current(), nullptr);
  engine::Engine::Step(0.02);
  EXPECT_EQ(ran, 2) << "work queued while there was no Loom is kept";
}

// A gate that pool items wait on; the wait is bounded so a broken cap fails instead of hanging.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int running = 0, maxRunning = 0, finished = 0;

  void Enter() {
    std::unique_lock lock(mutex);
    // Counted under the mutex, so maxRunning is the true peak of items inside the gate.
    maxRunning = std::max(maxRunning, ++running);
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
    --running;
    ++finished;
    changed.notify_all();
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  bool WaitFinished(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return finished >= count; });
  }
};

TEST_F(LoomTest, NinthRunAsyncWaitsWithoutBlockingTheCaller) {
  Gate gate;
  for (int i = 0; i < Loom::maxThreads; ++i) Loom::RunAsync([&] { gate.Enter(); });
  // Exact without waiting, because RunAsync raises the count before it posts to the pool.
  EXPECT_EQ(Loom::numThreads.load(), Loom::maxThreads);
  bool ninthRan = false;
  Loom::RunAsync([&] {
    std::lock_guard lock(gate.mutex);
    EXPECT_TRUE(gate.open) << "started only after one of the eight finished";
    ninthRan = true;
    // Counts itself as finished without passing through Enter, so WaitFinished can wait for nine.
    ++gate.finished;
    gate.changed.notify_all();
  });
  EXPECT_EQ(Loom::WaitingAsyncCount(), 1u) << "queued, and this thread went on";
  EXPECT_EQ(Loom::numThreads.load(), Loom::maxThreads);

  gate.Open();
  ASSERT_TRUE(gate.WaitFinished(Loom::maxThreads + 1));
  EXPECT_TRUE(ninthRan);
  // At most, not equal: the gate may open before all eight threads have entered it.
  EXPECT_LE(gate.maxRunning, Loom::maxThreads);
  EXPECT_EQ(Loom::WaitingAsyncCount(), 0u);
}

TEST_F(LoomTest, ThrowingPoolActionIsLoggedAndGivesItsPlaceBack) {
  Gate gate;
  gate.Open();
  Loom::RunAsync([] { throw std::runtime_error("pool boom"); });
  Loom::RunAsync([&] { gate.Enter(); });
  ASSERT_TRUE(gate.WaitFinished(1));
  // The place is given back only after the action returns, so finished can reach 1 while
  // numThreads is still above 0. The loop is bounded so that a lost place fails the test.
  for (int i = 0; i < 20000 && Loom::numThreads.load() != 0; ++i) engine::Sleep(1);
  EXPECT_EQ(Loom::numThreads.load(), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Loom: pool action threw: pool boom"}));
}

}  // namespace
