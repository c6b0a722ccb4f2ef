#include "engine/platform/thread_pool.h"

#include "engine/platform/pool_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {

// Waits without a deadline of its own: ctest's timeout is the only limit, so no test depends
// on how fast the machine is.
class Counter {
 public:
  void Add() {
    std::lock_guard lock(m_mutex);
    ++m_count;
    m_changed.notify_all();
  }
  void WaitFor(int count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_count >= count; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count = 0;
};

TEST(ThreadPoolTest, RunsItemsFromManyThreadsOnPoolThreads) {
  ThreadPool& pool = ThreadPool::Instance();
  EXPECT_EQ(&pool, &ThreadPool::Instance());
  EXPECT_GE(pool.ThreadCount(), 4u);
  EXPECT_FALSE(ThreadPool::IsPoolThread());

  constexpr int POSTERS = 4;
  constexpr int PER_POSTER = 500;
  Counter done;
  std::atomic<int> offPool{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < POSTERS; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < PER_POSTER; ++i)
        pool.Post([&] {
          if (!ThreadPool::IsPoolThread()) ++offPool;
          done.Add();
        });
    });
  for (auto& poster : posters) poster.join();
  done.WaitFor(POSTERS * PER_POSTER);
  EXPECT_EQ(offPool.load(), 0);
}

TEST(ThreadPoolTest, UsesSeveralThreadsAtOnce) {
  // Every item waits until all have started: this only finishes if they run in parallel.
  constexpr int PARALLEL = 4;
  std::mutex mutex;
  std::condition_variable allStarted;
  int started = 0;
  Counter done;
  for (int i = 0; i < PARALLEL; ++i)
    ThreadPool::Instance().Post([&] {
      std::unique_lock lock(mutex);
      ++started;
      allStarted.notify_all();
      allStarted.wait(lock, [&] { return started == PARALLEL; });
      lock.unlock();
      done.Add();
    });
  done.WaitFor(PARALLEL);
}

TEST(ThreadPoolTest, AThrowingItemIsLoggedAndThePoolGoesOn) {
  Log::SetTerminalOutput(false);
  std::mutex mutex;
  std::vector<std::string> logged;
  Counter loggedCount;
  auto id = Log::SubscribeAnyThread([&](const std::string& text, const std::string&, LogType type) {
    if (type != LogType::Exception) return;
    {
      std::lock_guard lock(mutex);
      logged.push_back(text);
    }
    loggedCount.Add();
  });
  Counter done;
  ThreadPool::Instance().Post([&] {
    done.Add();
    throw std::runtime_error("下载失败");
  });
  ThreadPool::Instance().Post([&] { done.Add(); });
  done.WaitFor(2);
  loggedCount.WaitFor(1);
  Log::Unsubscribe(id);
  Log::SetTerminalOutput(true);
  EXPECT_EQ(logged.front(), "pool work item threw: 下载失败");
}

TEST(ThreadPoolExitTest, ExitingWhileTimersFireIsClean) {
  // Re-run the binary for the child so it starts without inherited, thread-less pool state.
  // qemu-user cannot exec an arm64 binary, so there the child is forked; ctest runs this test
  // alone in its process, before anything has started the pool.
  GTEST_FLAG_SET(death_test_style, std::getenv("ONDREL_EMULATED") ? "fast" : "threadsafe");
  EXPECT_EXIT(
      {
        // Destroyed at exit after the pool has stopped, because it exists before the pool.
        static std::vector<int> fired;
        static std::mutex mutex;
        static std::condition_variable enough;
        std::vector<PoolTimer*> timers;
        for (int i = 0; i < 8; ++i)
          timers.push_back(new PoolTimer(  // never disposed: still firing at exit
              [i] {
                std::lock_guard lock(mutex);
                fired.push_back(i);
                enough.notify_all();
              },
              0, 1));
        std::unique_lock lock(mutex);
        enough.wait(lock, [] { return fired.size() >= 100; });
        lock.unlock();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PoolTimerTest, RejectsNegativeTimesOtherThanInfinite) {
  EXPECT_THROW(PoolTimer([] {}, -2), std::invalid_argument);
  PoolTimer timer([] {}, PoolTimer::INFINITE, PoolTimer::INFINITE);
  EXPECT_THROW((void)timer.Change(0, -5), std::invalid_argument);
}

TEST(PoolTimerTest, PeriodicRunsUntilChangedToInfinite) {
  Counter fired;
  std::atomic<int> count{0};
  std::atomic<bool> inside{false};
  std::atomic<int> overlaps{0};
  std::unique_ptr<PoolTimer> timer;
  std::atomic<PoolTimer*> self{nullptr};
  timer = std::make_unique<PoolTimer>(
      [&] {
        if (inside.exchange(true)) ++overlaps;
        if (++count == 5) {
          while (!self.load()) std::this_thread::yield();
          EXPECT_TRUE(self.load()->Change(PoolTimer::INFINITE));
        }
        inside = false;
        fired.Add();
      },
      0, 1);
  self = timer.get();
  fired.WaitFor(5);
  timer->Dispose();
  EXPECT_EQ(count.load(), 5);  // the change from inside the callback took effect
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_FALSE(timer->Change(0));  // disposed timers stay disposed
}

TEST(PoolTimerTest, UnarmedTimerFiresOnceChanged) {
  Counter fired;
  PoolTimer timer([&] { fired.Add(); }, PoolTimer::INFINITE);
  EXPECT_TRUE(timer.Change(0));
  fired.WaitFor(1);
  EXPECT_TRUE(timer.Change(0));  // a one-shot timer can be re-armed after it fired
  fired.WaitFor(2);
}

TEST(PoolTimerTest, DisposeOrDestroyFromItsOwnCallbackDoesNotDeadlock) {
  Counter fired;
  std::atomic<int> count{0};
  std::atomic<PoolTimer*> self{nullptr};
  auto disposing = std::make_unique<PoolTimer>(
      [&] {
        while (!self.load()) std::this_thread::yield();
        self.load()->Dispose();
        ++count;
        fired.Add();
      },
      PoolTimer::INFINITE, 1);
  self = disposing.get();
  (void)disposing->Change(0, 1);
  fired.WaitFor(1);
  disposing->Dispose();
  EXPECT_EQ(count.load(), 1);

  // The owner drops the timer from inside its callback, as a timer service that forgets an
  // id on its last expiry does.
  std::mutex mutex;
  std::unique_ptr<PoolTimer> owned;
  std::atomic<bool> captured{false};
  Counter destroyed;
  {
    std::lock_guard lock(mutex);
    owned = std::make_unique<PoolTimer>(
        [&, token = std::make_shared<int>(7)] {
          std::lock_guard inner(mutex);
          captured = *token == 7;  // the callback's captures are still alive while it runs
          owned.reset();
          destroyed.Add();
        },
        0, 1);
  }
  destroyed.WaitFor(1);
  EXPECT_TRUE(captured.load());
  std::lock_guard lock(mutex);
  EXPECT_EQ(owned, nullptr);
}

TEST(PoolTimerTest, StopUnderALockTheCallbackTakesReturnsAtOnce) {
  std::mutex serviceLock;
  std::atomic<bool> entered{false};
  Counter finished;
  PoolTimer timer(
      [&] {
        entered = true;
        std::lock_guard lock(serviceLock);
        finished.Add();
      },
      PoolTimer::INFINITE, 1);
  {
    std::lock_guard lock(serviceLock);
    (void)timer.Change(0, 1);
    while (!entered.load()) std::this_thread::yield();
    timer.Stop();  // Dispose here would wait for the callback, which waits for us
  }
  finished.WaitFor(1);
  timer.Dispose();
  EXPECT_FALSE(timer.Change(0));
}

TEST(PoolTimerTest, NoCallbackAfterDisposeUnderConcurrentChurn) {
  constexpr int THREADS = 4;
  constexpr int TIMERS_PER_THREAD = 60;
  struct Tracked {
    std::atomic<bool> disposed{false};
    std::atomic<int> fired{0};
  };
  std::atomic<int> lateCallbacks{0};
  std::atomic<int> totalFired{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < THREADS; ++t)
    workers.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t) * 7919u + 1u);
      std::uniform_int_distribution<int> small(0, 2);
      std::vector<std::shared_ptr<Tracked>> tracked;
      std::vector<std::unique_ptr<PoolTimer>> timers;
      for (int i = 0; i < TIMERS_PER_THREAD; ++i) {
        auto record = std::make_shared<Tracked>();
        tracked.push_back(record);
        timers.push_back(std::make_unique<PoolTimer>(
            [record, &lateCallbacks, &totalFired] {
              if (record->disposed.load()) ++lateCallbacks;
              ++record->fired;
              ++totalFired;
            },
            small(random), small(random)));
      }
      for (int round = 0; round < 3; ++round)
        for (auto& timer : timers) (void)timer->Change(small(random), small(random));
      // Let some of them fire before they go, so Dispose races running callbacks.
      for (int i = 0; i < TIMERS_PER_THREAD; ++i) {
        if (i % 2 == 0) std::this_thread::yield();
        if (i % 3 == 0) {
          timers[i].reset();  // the destructor disposes
        } else {
          timers[i]->Dispose();
        }
        tracked[i]->disposed = true;
      }
    });
  // Meanwhile timers owned by this thread are disposed from another thread.
  std::vector<std::unique_ptr<PoolTimer>> shared;
  auto sharedRecord = std::make_shared<Tracked>();
  for (int i = 0; i < 20; ++i)
    shared.push_back(std::make_unique<PoolTimer>([sharedRecord, &lateCallbacks] {
      if (sharedRecord->disposed.load()) ++lateCallbacks;
    }, 0, 1));
  std::thread disposer([&] {
    for (auto& timer : shared) timer->Dispose();
    sharedRecord->disposed = true;
  });
  disposer.join();
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(lateCallbacks.load(), 0);
}

}  // namespace
}  // namespace engine
