#pragma once
// One RGBA8 pixel as a 32-bit word (r in the low byte, alpha in the high byte: memory order
// r, g, b, a), with the scalar definitions of the pixel path: the span kernels in
// pixel_lanes.h give the same bytes four pixels at a time. Internal to the rasteriser.

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/render/image.h"
#include "engine/render/rasterizer.h"

namespace engine::render::detail {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void StoreWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline constexpr uint32_t LANES = 0x00FF00FF;

// round(x / 255) in each 16-bit lane, for lanes up to 255 * 255.
inline uint32_t Div255Lanes(uint32_t x) {
  x += 0x00800080;
  return ((x + ((x >> 8) & LANES)) >> 8) & LANES;
}

// Source over with straight alpha `a` (already including the source's own): each colour
// channel is (s * a + d * (255 - a)) / 255 and alpha a + d * (255 - a) / 255, which is the same
// sum with the source alpha taken as 255. Two channels share each multiply.
inline void BlendWord(uint8_t* d, uint32_t s, uint32_t a) {
  if (a == 0) return;
  if (a == 255) return StoreWord(d, s | 0xFF000000u);
  const uint32_t inv = 255 - a, dst = LoadWord(d), src = s | 0xFF000000u;
  const uint32_t rb = Div255Lanes((src & LANES) * a + (dst & LANES) * inv);
  const uint32_t ga = Div255Lanes(((src >> 8) & LANES) * a + ((dst >> 8) & LANES) * inv);
  StoreWord(d, rb | (ga << 8));
}

// The bilinear step (p * (256 - f) + q * f + 128) >> 8 per channel; two channels a multiply.
inline uint32_t MixWord(uint32_t p, uint32_t q, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = ((p & LANES) * g + (q & LANES) * f + 0x00800080u) >> 8;
  const uint32_t ga = (((p >> 8) & LANES) * g + ((q >> 8) & LANES) * f + 0x00800080u) >> 8;
  return (rb & LANES) | ((ga & LANES) << 8);
}

// A texel times a colour, every channel rounded to nearest (alpha included).
inline uint32_t TintWord(uint32_t t, Color32 c) {
  return MulDiv255(t & 0xFF, c.r) | (uint32_t{MulDiv255((t >> 8) & 0xFF, c.g)} << 8) |
         (uint32_t{MulDiv255((t >> 16) & 0xFF, c.b)} << 16) | (uint32_t{MulDiv255(t >> 24, c.a)} << 24);
}

}  // namespace engine::render::detail
