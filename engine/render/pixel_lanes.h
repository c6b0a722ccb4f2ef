#pragma once
// Two RGBA8 pixels widened to eight 16-bit lanes (GCC and Clang vector extensions: SSE2 on
// x86-64, NEON on arm64). Every operation is exact integer arithmetic with the same rounding as
// the scalar pixel path, so results do not depend on the target. Internal to the rasteriser.

#include <cstdint>
#include <cstring>

namespace engine::render::detail {

using U8x8 = uint8_t __attribute__((vector_size(8)));
using U16x8 = uint16_t __attribute__((vector_size(16)));

inline U16x8 LoadPair(const uint8_t* p) {
  U8x8 v;
  std::memcpy(&v, p, 8);
  return __builtin_convertvector(v, U16x8);
}

inline U16x8 MakePair(uint32_t first, uint32_t second) {
  const uint64_t word = first | (static_cast<uint64_t>(second) << 32);
  U8x8 v;
  std::memcpy(&v, &word, 8);
  return __builtin_convertvector(v, U16x8);
}

inline void StorePair(uint8_t* p, U16x8 v) {
  const U8x8 bytes = __builtin_convertvector(v, U8x8);
  std::memcpy(p, &bytes, 8);
}

// Each pixel's alpha in all four of its lanes.
inline U16x8 AlphaOf(U16x8 v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7); }

// round(x / 255) per lane, for lanes up to 255 * 255.
inline U16x8 Div255(U16x8 x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// (p * (256 - f) + q * f + 128) >> 8 per lane, f in 0..255.
inline U16x8 Mix(U16x8 p, U16x8 q, U16x8 f) { return (p * (256 - f) + q * f + 128) >> 8; }

// Source over with straight alpha `a` (per lane): colour (s * a + d * (255 - a)) / 255, alpha
// a + d * (255 - a) / 255, as the scalar BlendWord.
inline U16x8 Over(U16x8 d, U16x8 s, U16x8 a) {
  const U16x8 rgb = {255, 255, 255, 0, 255, 255, 255, 0}, opaque = {0, 0, 0, 255, 0, 0, 0, 255};
  s = (s & rgb) | opaque;
  return Div255(s * a + d * (255 - a));
}

}  // namespace engine::render::detail
