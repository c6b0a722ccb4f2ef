/*
 * Holds images as rows of RGBA bytes, four per pixel whatever the format, and converts to and from
 * float colours on access. Pixels come from DecodeImage, which turns PNG or JPEG bytes into a
 * texture, or start blank and are filled by SetPixel and ReadPixels. RGB24 textures still store an
 * alpha byte, which the writers here set to 255, so reading needs no special case. Bad blocks and
 * undecodable images come back as a Fail, while a bad constructor size throws.
 */
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "engine/assets/asset.h"

namespace engine {

// rgba must hold width * height * 4 bytes, because GetPixel and SetPixel index it from the width
// and height alone.
Texture2D::Texture2D(std::string path, int width, int height, std::vector<uint8_t> rgba)
    : Asset(AssetKind::Texture2D, std::move(path)), m_width(width), m_height(height), m_rgba(std::move(rgba)) {}

namespace {
constexpr int MAX_SIDE = 16384;

std::string Describe(RectInt r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}

bool Inside(RectInt r, int width, int height) {
  // 64-bit sums: an offset near INT_MAX must not wrap into range.
  return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && int64_t{r.x} + r.width <= width &&
         int64_t{r.y} + r.height <= height;
}

// Rounds to nearest: 0.5 gives 127.5 and becomes 128. The range tests come first, so lround never
// sees a NaN or a huge value.
uint8_t ToByte(float channel) {
  if (!(channel > 0)) return 0;  // NaN reads as 0
  if (channel >= 1) return 255;
  return static_cast<uint8_t>(std::lround(channel * 255.0f));
}
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Asset(AssetKind::Texture2D, std::string()), m_width(width), m_height(height), m_format(format), m_mipChain(mipChain) {
  // The upper limit is exclusive, so 16383 is the largest side accepted. This must precede the
  // byte count below, where a negative side would turn into a huge size_t.
  if (width <= 0 || height <= 0 || width >= MAX_SIDE || height >= MAX_SIDE)
    throw std::invalid_argument("Texture2D: size " + std::to_string(width) + "x" + std::to_string(height) +
                                " must be positive and below " + std::to_string(MAX_SIDE));
  // Zero bytes are transparent black; for RGB24 the alpha bytes, at offsets 3, 7, 11 and so on,
  // are then raised to opaque.
  m_rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  if (format == TextureFormat::RGB24)
    for (size_t i = 3; i < m_rgba.size(); i += 4) m_rgba[i] = 255;
}

// Refuses coordinates outside the texture, unlike GetPixel, which clamps them to the edge.
bool Texture2D::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
  uint8_t* p = &m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(color.r);
  p[1] = ToByte(color.g);
  p[2] = ToByte(color.b);
  p[3] = m_format == TextureFormat::RGB24 ? 255 : ToByte(color.a);
  return true;
}

Outcome<std::vector<Color>> Texture2D::GetPixels(RectInt block) const {
  if (!Inside(block, m_width, m_height))
    return Fail("GetPixels: block " + Describe(block) + " is not inside the " + std::to_string(m_width) + "x" +
                std::to_string(m_height) + " texture");
  std::vector<Color> out;
  out.reserve(static_cast<size_t>(block.width) * static_cast<size_t>(block.height));
  // Row by row from block.y, left to right. The block is known to fit, so GetPixel's clamping
  // never takes effect here; a zero width or height gives an empty vector.
  for (int y = block.y; y < block.y + block.height; ++y)
    for (int x = block.x; x < block.x + block.width; ++x) out.push_back(GetPixel(x, y));
  return out;
}

// sourceRgba must hold sourceWidth * sourceHeight * 4 bytes. Both rectangles are checked before
// the first byte is copied, so a failed call leaves the texture unchanged.
Status Texture2D::ReadPixels(const uint8_t* sourceRgba, int sourceWidth, int sourceHeight, RectInt source, int destX,
                             int destY) {
  if (!Inside(source, sourceWidth, sourceHeight))
    return Fail("ReadPixels: source " + Describe(source) + " is not inside the " + std::to_string(sourceWidth) + "x" +
                std::to_string(sourceHeight) + " read source");
  if (!Inside({destX, destY, source.width, source.height}, m_width, m_height))
    return Fail("ReadPixels: destination " + Describe({destX, destY, source.width, source.height}) +
                " is not inside the " + std::to_string(m_width) + "x" + std::to_string(m_height) + " texture");
  const size_t rowBytes = static_cast<size_t>(source.width) * 4;
  for (int row = 0; row < source.height; ++row) {
    // Each image is indexed with its own width: with sourceWidth 10, source.x 2 and source.y 1,
    // row 0 is read from byte (1 * 10 + 2) * 4 = 48.
    const uint8_t* from = sourceRgba + (static_cast<size_t>(source.y + row) * static_cast<size_t>(sourceWidth) +
                                        static_cast<size_t>(source.x)) * 4;
    uint8_t* to = &m_rgba[(static_cast<size_t>(destY + row) * static_cast<size_t>(m_width) + static_cast<size_t>(destX)) * 4];
    std::copy(from, from + rowBytes, to);
    if (m_format == TextureFormat::RGB24)
      for (size_t i = 3; i < rowBytes; i += 4) to[i] = 255;
  }
  return {};
}

Outcome<std::shared_ptr<Texture2D>> Texture2D::DecodeImage(std::string path, const std::vector<uint8_t>& bytes) {
  // Refuse images whose pixels alone would take more than 256 MiB before stb allocates them.
  constexpr long long MAX_PIXELS = 64ll * 1024 * 1024;
  // Only PNG and JPEG reach the decoder: stb's other readers (PNM among them) read past short
  // input, and bundle bytes come from outside.
  static constexpr uint8_t PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr uint8_t JPEG[3] = {0xFF, 0xD8, 0xFF};
  const bool png = bytes.size() >= sizeof PNG && std::equal(std::begin(PNG), std::end(PNG), bytes.begin());
  const bool jpeg = bytes.size() >= sizeof JPEG && std::equal(std::begin(JPEG), std::end(JPEG), bytes.begin());
  if (!png && !jpeg) return Fail(path + ": not a PNG or JPEG image");
  // stb takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(path + ": image file too large");
  int width = 0, height = 0, channels = 0;
  const int size = static_cast<int>(bytes.size());
  // Reads only the header, so the pixel count is judged before any pixels are decoded. An
  // 8192x8192 image is exactly at the limit and passes.
  if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels))
    return Fail(path + ": not a PNG or JPEG image (" + stbi_failure_reason() + ")");
  if (static_cast<long long>(width) * height > MAX_PIXELS)
    return Fail(path + ": image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large");
  // The final 4 asks for RGBA output whatever the file stores; channels still receives the file's
  // own count.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
  if (!pixels) return Fail(path + ": cannot decode image (" + stbi_failure_reason() + ")");
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return std::make_shared<Texture2D>(std::move(path), width, height, std::move(rgba));
}

Color Texture2D::GetPixel(int x, int y) const {
  // std::clamp needs a lower bound no greater than the upper one, which an empty texture would
  // break.
  if (m_width <= 0 || m_height <= 0) return Color::Clear();
  x = std::clamp(x, 0, m_width - 1);
  y = std::clamp(y, 0, m_height - 1);
  const uint8_t* p = &m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace engine
