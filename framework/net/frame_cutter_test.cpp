/*
 * Feeds chosen chunks to a fresh cutter and compares the queued streams, the bytes left over and
 * the reported oversize length with what is expected. One table covers the frame boundaries, and a
 * second test compares payload bytes after the buffer has been shifted.
 */
#include "framework/net/frame_cutter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Builds the two length bytes and n copies of fill. n must stay below 65536, or the high bits of
// the length are lost.
std::vector<uint8_t> Frame(size_t n, uint8_t fill) {
  std::vector<uint8_t> frame{static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)};
  frame.insert(frame.end(), n, fill);
  return frame;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct FramingCase {
  const char* name;
  std::vector<std::vector<uint8_t>> chunks;  // one receive completion each
  std::vector<size_t> frameSizes;            // queued streams, in order
  int buffered;                              // bytes left for the next receive
  int oversize;
};

TEST(FrameCutterTest, CutsFramesAcrossReceives) {
  const std::vector<uint8_t> three = Frame(300, 0xAB);
  // The 302-byte frame is split after byte 1, inside its length field, and again after byte 150,
  // inside its payload. A payload of 8190 plus 2 length bytes fills the 8192-byte buffer exactly.
  // 0x1FFF is 8191, one over the limit, so no frame is queued and the 3 bytes stay buffered.
  const std::vector<FramingCase> cases = {
    {"one frame", {Frame(5, 1)}, {5}, 0, -1},
    {"two frames in one chunk", {Join({Frame(3, 1), Frame(4, 2)})}, {3, 4}, 0, -1},
    {"one frame in three chunks",
     {{three.begin(), three.begin() + 1}, {three.begin() + 1, three.begin() + 150}, {three.begin() + 150, three.end()}},
     {300},
     0,
     -1},
    {"a frame plus one byte", {Join({Frame(6, 3), {0x00}})}, {6}, 1, -1},
    {"largest payload that fits", {Frame(8190, 4)}, {8190}, 0, -1},
    {"one byte too long", {{0x1F, 0xFF, 0x00}}, {}, 3, 8191},
    {"empty payload", {Join({Frame(0, 0), Frame(2, 5)})}, {0, 2}, 0, -1},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameCutter cutter;
    PackageQueue queue;
    int oversize = -1;
    for (const auto& chunk : c.chunks) {
      FrameCutter::Result result = cutter.FeedBytes(chunk, queue);
      // Keeps the reported length, since a later chunk's result could otherwise replace it with
      // -1.
      if (result.oversize >= 0) oversize = result.oversize;
    }
    std::vector<SpStream> frames;
    queue.getCmdListAndClear(frames);
    // An ASSERT, because the loop below indexes frameSizes by the number of frames received.
    ASSERT_EQ(frames.size(), c.frameSizes.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].Content().size(), c.frameSizes[i]);
      EXPECT_EQ(frames[i].Position(), 0);
    }
    EXPECT_EQ(cutter.Buffered(), c.buffered);
    EXPECT_EQ(oversize, c.oversize);
  }
}

TEST(FrameCutterTest, PayloadBytesArriveIntactAfterCompaction) {
  FrameCutter cutter;
  PackageQueue queue;
  std::vector<uint8_t> payload(1000);
  // The values wrap after 255, so a payload shifted by a few bytes would not compare equal.
  std::iota(payload.begin(), payload.end(), 0);
  // 0x03E8 is 1000, the second frame's length. The first frame takes 7002 bytes, so the 7100-byte
  // feed leaves 98 to be moved to the front: the length field and 96 payload bytes. The other 904
  // complete it.
  std::vector<uint8_t> stream = Join({Frame(7000, 9), {0x03, 0xE8}});
  stream.insert(stream.end(), payload.begin(), payload.end());
  // Cut where the second frame straddles the end of the buffer's first fill.
  (void)cutter.FeedBytes({stream.data(), 7100}, queue);
  (void)cutter.FeedBytes({stream.data() + 7100, stream.size() - 7100}, queue);
  std::vector<SpStream> frames;
  queue.getCmdListAndClear(frames);
  ASSERT_EQ(frames.size(), 2u);
  auto content = frames[1].Content();
  EXPECT_EQ(std::vector<uint8_t>(content.begin(), content.end()), payload);
}

}  // namespace
