#pragma once
// The rasteriser's row kernels: one span of a quad's row at a time, four pixels a step, with
// the rounding of the scalar definitions (MulDiv255, BlendOver, the bilinear mix). Pixels are
// RGBA8 in memory order. Internal to the rasteriser.

#include <cstdint>
#include <vector>

#include "engine/render/image.h"

namespace engine::render::detail {

// `n` texels (straight alpha) times `tint` per channel, each blended over its destination pixel.
// Clear texels leave the destination untouched; opaque ones under an opaque tint replace it.
void BlendSpan(uint8_t* destination, const uint8_t* texels, int n, Color32 tint);

// As BlendSpan, with each texel the vertical bilinear step of two horizontally mixed rows:
// (top * (256 - fy) + bottom * fy + 128) >> 8. Both rows hold at least `n` rounded up to a
// multiple of four texels.
void BlendMixedSpan(uint8_t* destination, const uint8_t* top, const uint8_t* bottom, uint32_t fy, int n, Color32 tint);

// The vertical bilinear step of two horizontally mixed rows (padded as for BlendMixedSpan)
// written to `n` texels of `out`.
void MixSpan(const uint8_t* top, const uint8_t* bottom, uint32_t fy, int n, uint8_t* out);

// One colour blended over `n` pixels.
void FillSpan(uint8_t* destination, int n, Color32 color);

// The source columns of one row of a textured span, the same for every row of the span.
class ColumnMap {
 public:
  // Nearest: column i reads texel offsets[i] (byte offsets into a texel row).
  void Nearest(int64_t startX, int64_t stepX, int n, int textureWidth);
  // Bilinear: column i mixes a pair of neighbouring texels by its weights; padded to a multiple
  // of four columns (repeating the last) so rows can be mixed four at a time.
  void Bilinear(int64_t startX, int64_t stepX, int n, int textureWidth);

  // A texel row gathered (nearest) or horizontally mixed (bilinear) into `out`, which must hold
  // PaddedCount() texels.
  void Gather(const uint8_t* row, uint8_t* out) const;
  void MixRow(const uint8_t* row, uint8_t* out) const;
  int PaddedCount() const { return m_padded; }

 private:
  int m_count = 0, m_padded = 0;
  bool m_single = false;            // a texture one texel wide
  std::vector<uint32_t> m_first;    // byte offset of the texel (nearest) or of the pair (bilinear)
  std::vector<uint16_t> m_weights;  // bilinear: the pair's two weights, four lanes each
};

}  // namespace engine::render::detail
