#pragma once
// RGBA8 pixel buffers, row 0 at the top, four bytes a pixel (r, g, b, a), tightly packed:
// the render target of the rasteriser and the form screenshots and goldens are kept in.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/outcome.h"

namespace engine {
class Texture2D;
}

namespace engine::render {

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color32&) const = default;
};

// A writable window onto someone else's pixels; the owner keeps them alive while it is used.
struct ImageView {
  uint8_t* rgba = nullptr;
  int width = 0, height = 0;

  uint8_t* Row(int y) const { return rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4; }
};

class Image {
 public:
  Image() = default;
  // Filled with `fill`. Throws std::invalid_argument unless both sides are in 0..16384.
  Image(int width, int height, Color32 fill = {0, 0, 0, 0});

  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::vector<uint8_t>& Pixels() const { return m_rgba; }
  std::vector<uint8_t>& Pixels() { return m_rgba; }
  ImageView View() { return {m_rgba.data(), m_width, m_height}; }
  // Clamped to the edges; transparent black for an empty image.
  Color32 At(int x, int y) const;
  void Fill(Color32 color);

  [[nodiscard]] static Outcome<Image> DecodePng(const std::vector<uint8_t>& bytes);
  [[nodiscard]] static Outcome<Image> ReadPng(const std::filesystem::path& path);
  // Deterministic bytes (fixed compression level and filters) for the same pixels.
  std::vector<uint8_t> EncodePng() const;
  // Replaces the file whole (written beside it, then renamed).
  [[nodiscard]] Status WritePng(const std::filesystem::path& path) const;

  bool operator==(const Image&) const = default;

 private:
  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_rgba;
};

// A view onto a texture's pixels (MutablePixels); call Apply on the texture after writing.
ImageView ViewOf(Texture2D& texture);

struct ImageDifference {
  bool sameSize = true;
  int differingPixels = 0;  // pixels where any channel differs by more than the tolerance
  int maxChannelDelta = 0;  // the largest difference of one channel over all pixels
  std::string firstDifference;  // "(x, y): expected r,g,b,a got r,g,b,a", empty when none
};

// For screens where a font or scale may shift edges by a level or two; goldens of the draw
// list compare byte for byte instead.
ImageDifference CompareImages(const Image& expected, const Image& actual, int channelTolerance = 0);
// True when the sizes match and at most `maxDifferingPixels` pixels differ beyond the tolerance.
bool ImagesMatch(const ImageDifference& difference, int maxDifferingPixels = 0);

}  // namespace engine::render
