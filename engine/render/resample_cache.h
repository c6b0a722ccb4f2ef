#pragma once
// Texture blocks resampled for one rasterisation. Quads that draw the same texture with the
// same steps from the same first texel over the same pixel count (icons of a grid, repeated
// frames of a list) give the same resampled texels, so the second such quad resamples once into
// a block and every later one blends straight from it. A key seen once is only remembered: a
// texture drawn a single time is never copied. Internal to the rasteriser; one per call.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::render::detail {

class ResampleCache {
 public:
  struct Key {
    const void* texture = nullptr;
    int64_t firstX = 0, stepX = 0, firstY = 0, stepY = 0;  // 16.16 texel coordinates
    int width = 0, height = 0;                             // pixels
    bool operator==(const Key&) const = default;
  };

  // Null when `key` has not been seen before (or its block would be too large): the caller
  // samples as usual. Otherwise the block of width * height texels, `filled` false when the
  // caller must fill it now.
  uint8_t* Lookup(const Key& key, bool& filled);

 private:
  struct Entry {
    Key key;
    std::vector<uint8_t> texels;  // empty while only seen once
  };
  static constexpr size_t MAX_BLOCK_BYTES = 256 * 1024;
  static constexpr size_t MAX_TOTAL_BYTES = 4 * 1024 * 1024;
  static constexpr size_t MAX_ENTRIES = 64;

  std::vector<Entry> m_entries;
  size_t m_bytes = 0;
};

}  // namespace engine::render::detail
