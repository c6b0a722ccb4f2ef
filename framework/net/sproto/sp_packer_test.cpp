/*
 * Tests of SpPacker's zero-packing in both its vector and its stream forms. Random inputs check
 * that packing and unpacking are inverse apart from zero padding, while fixed inputs pin down the
 * exact bytes, where raw runs end and the error texts. Pack appends to its output vector, so tests
 * that reuse one clear it first.
 */
#include "framework/net/sproto/sp_packer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "framework/net/sproto/sp_log_capture.h"
#include "framework/net/sproto/sp_stream_cache.h"

using ::testing::HasSubstr;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

TEST(SpPacker, RandomInputsRoundTripWithinTheBound) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    size_t n = random() % 5000;
    int density = static_cast<int>(random() % 11);  // 0: all zero .. 10: no zeros
    std::vector<uint8_t> input(n);
    for (uint8_t& byte : input) byte = static_cast<int>(random() % 10) < density ? static_cast<uint8_t>(1 + random() % 255) : 0;
    std::vector<uint8_t> packed, unpacked;
    SpPacker::Pack(input, packed);
    ASSERT_LE(packed.size(), SpPacker::MaxPackedSize(n));
    ASSERT_TRUE(SpPacker::Unpack(packed, unpacked).ok);
    // Unpacking yields whole words, so 13 input bytes come back as 16, the last three being zero.
    ASSERT_EQ(unpacked.size(), (n + 7) / 8 * 8);
    ASSERT_TRUE(std::equal(input.begin(), input.end(), unpacked.begin()));
    ASSERT_TRUE(std::all_of(unpacked.begin() + static_cast<std::ptrdiff_t>(n), unpacked.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST(SpPacker, RunsEndAtMostlyZeroWordsAndAt256Words) {
  // Full word, then 6 non-zero (absorbed), then 5 non-zero (ends the run).
  std::vector<uint8_t> input = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0});
  std::vector<uint8_t> packed;
  SpPacker::Pack(input, packed);
  // 0xff opens a raw run and the 1 after it means two words, stored whole with their zeros. The
  // third word gets tag 0x1f, bits 0 to 4, followed by its five non-zero bytes.
  std::vector<uint8_t> expected = Bytes({0xff, 1, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 0, 0, 0x1f, 1, 2, 3, 4, 5});
  EXPECT_EQ(packed, expected);

  // A partial last word inside a run is padded with zeros.
  packed.clear();
  SpPacker::Pack(Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9}), packed);
  EXPECT_EQ(packed, Bytes({0xff, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 0, 0}));

  // The count byte stores words minus one, so a run stops at 256 words. Word 257 opens a second
  // run with count 0, giving 2 + 2048 + 2 + 8 = 2060 bytes.
  std::vector<uint8_t> longInput(257 * 8, 0x11);
  packed.clear();
  SpPacker::Pack(longInput, packed);
  ASSERT_EQ(packed.size(), 2 + 256 * 8 + 2 + 8u);
  EXPECT_EQ(packed[1], 0xff);
  EXPECT_EQ(packed[2 + 256 * 8 + 1], 0);
}

TEST(SpPacker, MalformedPackedInputIsAnError) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // In the last case 0x00 is a complete all-zero word, so the error is reported for the tag at
  // byte 1, where 0xfe asks for seven bytes.
  const Case cases[] = {
      {Bytes({0xff}), "has no count byte"},
      {Bytes({0xff, 0}), "needs 8 bytes, 0 remain"},
      {Bytes({0xff, 0xff, 1, 2, 3}), "needs 2048 bytes, 3 remain"},
      {Bytes({0x03, 1}), "needs 2 bytes, 1 remain"},
      {Bytes({0x00, 0xfe, 1, 2}), "packed word at byte 1 needs 7 bytes, 2 remain"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out = {9};
    SpUnpackResult result = SpPacker::Unpack(c.bytes, out);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.error, HasSubstr(c.error));
  }
}

TEST(SpPacker, StreamFormsUseThePoolAndLogBadInput) {
  std::vector<uint8_t> raw = Bytes({8, 0, 0, 0, 3, 0, 2, 0, 0x19, 0, 0, 0, 0xaa, 1, 0, 0});
  SpStream input(4);
  input.Write(raw);
  SpStream packed(2);
  packed.Write(uint8_t{0xee});  // packing goes at the output's position
  SpPacker::Pack(input, packed);
  // One byte was there before, and each word packs to a tag plus three bytes: 1 + 4 + 4 = 9. The
  // first word has bytes 0, 4 and 6 set, hence tag 0x51.
  ASSERT_EQ(packed.Content().size(), 9u);
  EXPECT_EQ(packed.Content()[1], 0x51);

  // Unpack reads from the position to the tail, so this skips the leading 0xee.
  packed.SetPosition(1);
  std::unique_ptr<SpStream> unpacked = SpPacker::Unpack(packed);
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(unpacked->Content().begin(), unpacked->Content().end()), raw);
  SpStreamCache::Collect(std::move(unpacked));

  SpLogCapture log;
  // Count byte 3 announces four words, 32 bytes, but nothing follows.
  SpStream bad(std::vector<uint8_t>{0xff, 3}, 0, 2, 2);
  EXPECT_EQ(SpPacker::Unpack(bad), nullptr);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0], HasSubstr("sproto unpack: packed run at byte 0 needs 32 bytes"));
}

}  // namespace
