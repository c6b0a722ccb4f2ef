/*
 * Checks the queue's order and emptying on one thread, then with several pushing threads against
 * one draining loop. Frames carry a tag and a sequence number, so lost or reordered ones show up.
 */
#include "framework/net/package_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

SpStream Frame(uint8_t tag, uint32_t seq = 0) {
  // The sequence number is stored low byte first: 300 becomes 2C 01 00. Three bytes are ample for
  // 5000 frames.
  std::vector<uint8_t> bytes = {tag, uint8_t(seq), uint8_t(seq >> 8), uint8_t(seq >> 16)};
  return SpStream(bytes, 0, 4, 4);
}

TEST(PackageQueueTest, ComesOutInOrderAfterWhatTheListHoldsAndLeavesTheQueueEmpty) {
  PackageQueue queue;
  queue.pushCmd(Frame('A'));
  queue.pushCmd(Frame('B'));
  queue.pushCmd(Frame('C'));
  std::vector<SpStream> list;
  // A list that already holds a frame takes the appending path; the empty one below takes the
  // swap.
  list.push_back(Frame('x'));
  queue.getCmdListAndClear(list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].Content()[0], 'x');
  EXPECT_EQ(list[1].Content()[0], 'A');
  EXPECT_EQ(list[3].Content()[0], 'C');
  std::vector<SpStream> again;
  queue.getCmdListAndClear(again);
  EXPECT_TRUE(again.empty());
  queue.pushCmd(Frame('D'));
  queue.Clear();
  queue.getCmdListAndClear(again);
  EXPECT_TRUE(again.empty());
}

TEST(PackageQueueTest, FourReceiveThreadsWhileTheMainThreadDrains) {
  constexpr int THREADS = 4, FRAMES = 5000;
  PackageQueue queue;
  std::atomic<int> done{0};
  std::vector<std::thread> receivers;
  for (int t = 0; t < THREADS; ++t)
    receivers.emplace_back([&, t] {
      for (int i = 0; i < FRAMES; ++i) queue.pushCmd(Frame(static_cast<uint8_t>(t), static_cast<uint32_t>(i)));
      ++done;
    });
  std::vector<int> next(THREADS, 0);
  int total = 0;
  std::vector<SpStream> batch;
  while (total < THREADS * FRAMES) {
    // Read before draining: if all threads were done by then, an empty batch means nothing is
    // left. Read afterwards, it could miss frames pushed in between.
    bool finished = done.load() == THREADS;
    batch.clear();
    queue.getCmdListAndClear(batch);
    for (const SpStream& s : batch) {
      auto c = s.Content();
      int t = c[0];
      int seq = c[1] | c[2] << 8 | c[3] << 16;
      ASSERT_EQ(seq, next[t]) << "per-thread order";
      ++next[t];
      ++total;
    }
    if (finished && batch.empty()) break;
  }
  for (auto& r : receivers) r.join();
  EXPECT_EQ(total, THREADS * FRAMES);
}

}  // namespace
