/*
 * Exercises local MainThreadQueue objects, with the test's own thread in the role of the main
 * thread that drains. Items record their runs in variables captured by reference, which shows
 * their order and which drain they fell into. The last test also subscribes to the log, because
 * the count from Drain() does not tell a throwing item from one that succeeded.
 */
#include "engine/platform/main_thread_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {

TEST(MainThreadQueueTest, RunsInOrderAndLeavesLaterPostsForTheNextDrain) {
  MainThreadQueue queue;
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) queue.Post([&ran, i] { ran.push_back(i); });
  queue.Post([&] {
    ran.push_back(3);
    queue.Post([&ran] { ran.push_back(4); });  // posted while draining: next frame
  });
  queue.Post({});  // ignored
  // Three numbered items and the one that reposts; the empty item was never queued.
  EXPECT_EQ(queue.PendingCount(), 4u);
  // Drain() counts the batch it swapped out at the start, so the item posted during the run is not
  // included.
  EXPECT_EQ(queue.Drain(), 4u);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(ran.back(), 4);
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST(MainThreadQueueTest, KeepsEachPostersOrderAcrossThreads) {
  MainThreadQueue queue;
  constexpr int THREADS = 4;
  constexpr int PER_THREAD = 2000;
  // Posters only capture a reference to this; the elements are written by items, which run inside
  // Drain() on this thread, so no lock is needed.
  std::vector<std::vector<int>> seen(THREADS);
  std::vector<std::thread> posters;
  for (int t = 0; t < THREADS; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < PER_THREAD; ++i) queue.Post([&seen, t, i] { seen[t].push_back(i); });
    });
  size_t total = 0;
  // Drain while posting goes on, as the frame loop would.
  while (total < THREADS * PER_THREAD) total += queue.Drain();
  for (auto& poster : posters) poster.join();
  // The loop above ends only after all 8000 items have run, so nothing can be left once the
  // posters are joined.
  EXPECT_EQ(queue.Drain(), 0u);
  for (int t = 0; t < THREADS; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(PER_THREAD));
    for (int i = 0; i < PER_THREAD; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

TEST(MainThreadQueueTest, AThrowingItemIsLoggedAndTheRestRun) {
  Log::SetTerminalOutput(false);
  Log::SetMainThread();
  std::vector<std::pair<std::string, LogType>> logged;
  auto id = Log::SubscribeMainThread(
      [&](const std::string& text, const std::string&, LogType type) { logged.emplace_back(text, type); });

  MainThreadQueue queue;
  int ran = 0;
  queue.Post([&] { ++ran; });
  queue.Post([] { throw std::runtime_error("配置表缺失"); });
  // An int is not a std::exception, so this takes the catch-all branch of RunGuarded.
  queue.Post([] { throw 42; });
  queue.Post([&] { ++ran; });
  EXPECT_EQ(queue.Drain(), 4u);
  EXPECT_EQ(ran, 2);
  // The subscriber refers to the local vector, so it has to be removed before the test returns.
  Log::Unsubscribe(id);
  Log::SetTerminalOutput(true);

  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].second, LogType::Exception);
  EXPECT_THAT(logged[0].first, ::testing::HasSubstr("配置表缺失"));
  EXPECT_THAT(logged[1].first, ::testing::HasSubstr("non-standard exception"));
}

}  // namespace
}  // namespace engine
