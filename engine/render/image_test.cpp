/*
 * Checks PNG encoding and decoding in memory and on disk, the reasons given for bad input, and the
 * counting of differing pixels. The tests share one small picture, whose odd alpha value shows
 * whether transparency survives the trip.
 */
#include "engine/render/image.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/render/render_texture.h"

namespace engine::render {
namespace {

Image Sample() {
  Image image(3, 2, {10, 20, 30, 255});
  // Pixel (1, 1) has index 1 * 3 + 1 = 4, and its alpha is the fourth byte, so this is byte 19.
  image.Pixels()[4 * 4 + 3] = 7;  // (1, 1) nearly transparent
  return image;
}

TEST(ImageTest, PngRoundTripsExactlyAndEncodesTheSameBytesEachTime) {
  const Image image = Sample();
  const std::vector<uint8_t> png = image.EncodePng();
  EXPECT_EQ(png, image.EncodePng());
  auto decoded = Image::DecodePng(png);
  ASSERT_TRUE(decoded) << decoded.Error();
  EXPECT_EQ(*decoded, image);

  // The process id keeps test runs going on at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("render_image_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(image.WritePng(dir / "out.png"));
  auto read = Image::ReadPng(dir / "out.png");
  ASSERT_TRUE(read) << read.Error();
  EXPECT_EQ(*read, image);
  EXPECT_FALSE(Image().WritePng(dir / "empty.png"));
  // The parent directory does not exist, so the write has to fail.
  EXPECT_FALSE(image.WritePng(dir / "missing" / "out.png"));
  std::filesystem::remove_all(dir);
}

TEST(ImageTest, BadPngBytesGiveAReason) {
  std::vector<uint8_t> truncated = Sample().EncodePng();
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> huge = Sample().EncodePng();
  // Eight signature bytes, a four-byte length and a four-byte chunk type come first, so byte 16 is
  // the high byte of the big-endian width.
  huge[16] = 0x7F;  // width 0x7F000003 in the header
  const std::string pnm = "P55454  545   545 ";  // a PNM header with no pixels, which stb reads past
  const std::vector<uint8_t> cases[] = {{}, {'n', 'o', 'p', 'e'}, truncated, huge, {pnm.begin(), pnm.end()}};
  for (const auto& bytes : cases) {
    auto decoded = Image::DecodePng(bytes);
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(decoded.Error().empty());
  }
  EXPECT_NE(Image::ReadPng("/nonexistent/x.png").Error().find("/nonexistent/x.png"), std::string::npos);
}

TEST(ImageTest, CompareCountsPixelsBeyondTheTolerance) {
  const Image a = Sample();
  Image b = a;
  b.Pixels()[0] = 12;   // (0, 0) red off by 2
  b.Pixels()[9] = 120;  // (2, 0) green off by 100
  const ImageDifference strict = CompareImages(a, b);
  EXPECT_EQ(strict.differingPixels, 2);
  EXPECT_EQ(strict.maxChannelDelta, 100);
  EXPECT_EQ(strict.firstDifference, "(0, 0): expected 10,20,30,255 got 12,20,30,255");
  // A tolerance of 2 forgives the red change and leaves the green one, which the budget of one
  // pixel below then accepts.
  EXPECT_EQ(CompareImages(a, b, 2).differingPixels, 1);
  EXPECT_TRUE(ImagesMatch(CompareImages(a, b, 2), 1));
  // 3x2 and 2x3 hold equally many bytes, so only the size check can tell them apart.
  EXPECT_FALSE(ImagesMatch(CompareImages(a, Image(2, 3))));
  EXPECT_TRUE(ImagesMatch(CompareImages(a, a)));
}

}  // namespace
}  // namespace engine::render
