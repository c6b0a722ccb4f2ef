/*
 * Moves pixels between tightly packed RGBA8 buffers and PNG, and measures how far two buffers
 * differ. ReadPng loads a file and hands its bytes to DecodePng, which checks the signature, the
 * byte count and the header's size before it decodes. WritePng encodes in memory through EncodePng
 * and then passes the bytes to an atomic file writer. Decoding, reading and writing report failure
 * as a returned reason, while the constructor throws on a bad size. CompareImages fills a record
 * that ImagesMatch judges against a pixel budget.
 */
#include "engine/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/assets/asset.h"
#include "engine/platform/atomic_file.h"

namespace engine::render {

namespace {
// Limits each side, not the area: 16384 x 16384 pixels would take 1 GiB, so decoding also applies
// the pixel cap below. The constructor checks the sides alone.
constexpr int MAX_SIDE = 16384;
// Decoding refuses images whose pixels alone would take more than 256 MiB.
constexpr long long MAX_PIXELS = 64ll * 1024 * 1024;

std::string ColorText(const uint8_t* p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}
}  // namespace

Image::Image(int width, int height, Color32 fill) : m_width(width), m_height(height) {
  // Must come before the casts below, where a negative side would turn into a huge size_t.
  if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE)
    throw std::invalid_argument("Image: size " + std::to_string(width) + "x" + std::to_string(height) +
                                " must be within 0.." + std::to_string(MAX_SIDE));
  // At and EncodePng index by width and height without looking at the buffer's length, so code
  // that writes through Pixels() must keep it at width * height * 4.
  m_rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  Fill(fill);
}

Color32 Image::At(int x, int y) const {
  // Tested before clamping, because std::clamp is undefined when its upper bound, here -1, lies
  // below its lower bound.
  if (m_width == 0 || m_height == 0) return {0, 0, 0, 0};
  x = std::clamp(x, 0, m_width - 1);
  y = std::clamp(y, 0, m_height - 1);
  // Pixel (1, 1) of an image 3 wide starts at byte (1 * 3 + 1) * 4 = 16.
  const uint8_t* p = &m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::Fill(Color32 color) {
  for (size_t i = 0; i < m_rgba.size(); i += 4) {
    m_rgba[i] = color.r;
    m_rgba[i + 1] = color.g;
    m_rgba[i + 2] = color.b;
    m_rgba[i + 3] = color.a;
  }
}

Outcome<Image> Image::DecodePng(const std::vector<uint8_t>& bytes) {
  // Only PNG reaches the decoder: stb's other readers (PNM among them) read past short input.
  static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test goes first so that std::equal never reads beyond a short vector.
  if (bytes.size() < sizeof SIGNATURE || !std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), bytes.begin()))
    return Fail("not a PNG image (no PNG signature)");
  // stb takes the length as an int, so a larger count could not be passed on unchanged.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail("PNG too large");
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // Reads the dimensions without decoding, so an oversized picture is refused before its pixels
  // are allocated.
  if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels))
    return Fail(std::string("not a PNG image (") + stbi_failure_reason() + ")");
  // The area is computed in 64 bits. 16384 x 4096 just meets the cap; 16384 x 4097 passes the side
  // test but fails this one.
  if (width > MAX_SIDE || height > MAX_SIDE || static_cast<long long>(width) * height > MAX_PIXELS)
    return Fail("PNG of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large");
  // The final 4 asks for RGBA whatever the file stores, which makes the result exactly as long as
  // the Image buffer; `channels` still receives the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
  if (!pixels) return Fail(std::string("cannot decode PNG (") + stbi_failure_reason() + ")");
  Image image(width, height);
  std::copy(pixels, pixels + image.m_rgba.size(), image.m_rgba.begin());
  stbi_image_free(pixels);
  return image;
}

Outcome<Image> Image::ReadPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path.string() + ": cannot open");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = DecodePng(bytes);
  // DecodePng knows nothing of the file, so the path is put in front of its reason here.
  if (!image) return Fail(path.string() + ": " + image.Error());
  return image;
}

std::vector<uint8_t> Image::EncodePng() const {
  std::vector<uint8_t> out;
  if (m_width == 0 || m_height == 0) return out;
  // Fixed settings: the same pixels always give the same file, on every machine.
  stbi_write_png_compression_level = 8;
  // Both settings are stb globals, so they are set again for each write; -1 leaves the choice of
  // filter for each row to stb.
  stbi_write_force_png_filter = -1;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // stb passes encoded bytes to this callback, with `out` as the context; appending keeps
        // them in order however many calls it makes.
        auto* bytes = static_cast<uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), bytes,
                                                            bytes + size);
      },
      &out, m_width, m_height, 4, m_rgba.data(), m_width * 4);
  return out;
}

Status Image::WritePng(const std::filesystem::path& path) const {
  // EncodePng returns no bytes for an empty image, so without this test a file of zero bytes would
  // be written.
  if (m_width == 0 || m_height == 0) return Fail(path.string() + ": cannot write an empty image");
  const std::vector<uint8_t> bytes = EncodePng();
  auto writer = AtomicFileWriter::Open(path, Durability::RenameOnly);
  if (!writer) return Fail(writer.Error());
  if (Status written = writer->Write(bytes); !written) return written;
  // Reached only when opening and writing both succeeded; an earlier failure returns without
  // committing.
  return writer->Commit();
}

ImageView ViewOf(Texture2D& texture) {
  return {texture.MutablePixels().data(), texture.width(), texture.height()};
}

ImageDifference CompareImages(const Image& expected, const Image& actual, int channelTolerance) {
  ImageDifference result;
  // On a size mismatch the counts stay 0, so differingPixels alone does not prove a match;
  // ImagesMatch tests sameSize as well.
  if (expected.width() != actual.width() || expected.height() != actual.height()) {
    result.sameSize = false;
    result.firstDifference = "size: expected " + std::to_string(expected.width()) + "x" +
                             std::to_string(expected.height()) + " got " + std::to_string(actual.width()) + "x" +
                             std::to_string(actual.height());
    return result;
  }
  const uint8_t* e = expected.Pixels().data();
  const uint8_t* a = actual.Pixels().data();
  const size_t count = expected.Pixels().size() / 4;
  for (size_t i = 0; i < count; ++i) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int{e[i * 4 + c]} - int{a[i * 4 + c]}));
    // Updated before the tolerance test, so the largest delta also covers differences that the
    // tolerance forgives.
    result.maxChannelDelta = std::max(result.maxChannelDelta, worst);
    if (worst <= channelTolerance) continue;
    // The post-increment is 0 only at the first differing pixel, so the text is built once. In an
    // image 3 wide, index 4 becomes (1, 1).
    if (result.differingPixels++ == 0) {
      const size_t x = i % static_cast<size_t>(expected.width()), y = i / static_cast<size_t>(expected.width());
      result.firstDifference = "(" + std::to_string(x) + ", " + std::to_string(y) + "): expected " +
                               ColorText(e + i * 4) + " got " + ColorText(a + i * 4);
    }
  }
  return result;
}

bool ImagesMatch(const ImageDifference& difference, int maxDifferingPixels) {
  return difference.sameSize && difference.differingPixels <= maxDifferingPixels;
}

}  // namespace engine::render
