/*
 * Checks the stream's growth, byte order, tail limit and window clamping, then the pool's
 * capacity, reuse order and use from several threads. The stream tests each build their own
 * streams, while the cache test works on process-wide state and so has to empty the pool before
 * counting.
 */
#include "framework/net/sproto/sp_stream.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/net/sproto/sp_stream_cache.h"

namespace {

TEST(SpStream, GrowsByAQuarterWhenThatIsEnough) {
  SpStream stream(2050);
  stream.SetPosition(2045);
  std::vector<uint8_t> ten(10, 7);
  stream.Write(ten);
  // The need is 2055, but 2050 * 5 / 4 rounds down to 2562 and wins.
  EXPECT_EQ(stream.Length(), 2562);
  EXPECT_EQ(stream.Position(), 2055);
  EXPECT_EQ(stream.Tail(), 2055);

  SpStream small(4);
  std::vector<uint8_t> many(100, 1);
  small.Write(many);
  // Here a quarter more would give only 5, so the exact need of 100 decides.
  EXPECT_EQ(small.Length(), 100);
}

TEST(SpStream, NumbersAreLittleEndianAndReadsStopAtTheTail) {
  SpStream stream(2);
  stream.Write(int16_t{-2});
  stream.Write(int32_t{0x01020304});
  stream.Write(int64_t{-1});
  stream.Write(uint8_t{9});
  EXPECT_EQ(stream.Buffer()[2], 0x04);
  stream.Rewind();
  EXPECT_EQ(stream.ReadInt16(), -2);
  EXPECT_EQ(stream.ReadInt32(), 0x01020304);
  EXPECT_EQ(stream.ReadInt64(), -1);
  EXPECT_EQ(stream.ReadByte(), 9);
  // The buffer has grown to 17 bytes but the content ends at 15, so the tail stops this read.
  EXPECT_EQ(stream.ReadInt32(), 0);
  uint8_t out[4];
  EXPECT_EQ(stream.Read(out, 0, 4), 0u);
}

TEST(SpStream, WindowConstructorClampsToTheArray) {
  SpStream window(std::vector<uint8_t>{1, 2, 3, 4, 5, 6}, 2, 3, 2);
  EXPECT_EQ(window.Position(), 2);
  EXPECT_EQ(window.Length(), 5);
  EXPECT_EQ(window.Content().size(), 2u);
  EXPECT_EQ(window.ReadUInt16(), 0x0403);
  EXPECT_EQ(window.ReadByte(), 0);  // byte 5 is past the tail

  SpStream wild(std::vector<uint8_t>{1, 2}, 5, 1000, 1000);
  // Offset 5 is pulled back to the array size 2, which leaves no room for count or tail.
  EXPECT_EQ(wild.Offset(), 2);
  EXPECT_TRUE(wild.Content().empty());
  SpStream taken(std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(taken.Length(), 3);
  EXPECT_TRUE(taken.Content().empty());
}

TEST(SpStreamCache, KeepsAtMostTenAndIsSafeAcrossThreads) {
  while (SpStreamCache::FreeCount() > 0) (void)SpStreamCache::Get();
  std::vector<std::unique_ptr<SpStream>> streams;
  for (int i = 0; i < 11; ++i) streams.push_back(SpStreamCache::Get());
  streams[0]->Write(uint8_t{1});
  SpStream* first = streams[0].get();
  for (auto& stream : streams) SpStreamCache::Collect(std::move(stream));
  SpStreamCache::Collect(nullptr);
  EXPECT_EQ(SpStreamCache::FreeCount(), 10);

  // Last in, first out; the eleventh was dropped.
  std::vector<std::unique_ptr<SpStream>> again;
  for (int i = 0; i < 10; ++i) again.push_back(SpStreamCache::Get());
  // The first stream collected lies at the bottom of the stack, so it comes out last.
  EXPECT_EQ(again.back().get(), first);
  EXPECT_EQ(first->Tail(), first->Offset());
  EXPECT_EQ(SpStreamCache::FreeCount(), 0);
  EXPECT_EQ(SpStreamCache::Get()->Length(), SpStream::DEFAULT_SIZE);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        auto stream = SpStreamCache::Get();
        stream->Write(uint8_t{1});
        SpStreamCache::Collect(std::move(stream));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The count depends on how the threads interleave, so only the upper limit is checked.
  EXPECT_LE(SpStreamCache::FreeCount(), SpStreamCache::kSpStreamCacheMax);
}

}  // namespace
