#pragma once
// Four RGBA8 pixels widened to 16-bit lanes, as two vectors of eight lanes (GCC and Clang
// vector extensions at the 16-byte width both SSE2 and NEON have, so nothing is emulated).
// Every operation is exact integer arithmetic with the same rounding as the scalar pixel path,
// so results do not depend on the target. Internal to the rasteriser.

#include <cstdint>
#include <cstring>

namespace engine::render::detail {

using U8x8 = uint8_t __attribute__((vector_size(8)));
using U16x8 = uint16_t __attribute__((vector_size(16)));

struct Px4 {
  U16x8 lo, hi;  // pixels 0-1 and 2-3
};

inline U16x8 Widen(const uint8_t* p) {
  U8x8 v;
  std::memcpy(&v, p, 8);
  return __builtin_convertvector(v, U16x8);
}

inline void Narrow(uint8_t* p, U16x8 v) {
  const U8x8 bytes = __builtin_convertvector(v, U8x8);
  std::memcpy(p, &bytes, 8);
}

// Two pixels given as words (memory order r, g, b, a from the low byte), built in registers.
inline U16x8 Pair(uint32_t first, uint32_t second) {
  const uint64_t word = first | (static_cast<uint64_t>(second) << 32);
  U8x8 v;
  std::memcpy(&v, &word, 8);
  return __builtin_convertvector(v, U16x8);
}

inline Px4 Load4(const uint8_t* p) { return {Widen(p), Widen(p + 8)}; }
inline void Store4(uint8_t* p, const Px4& v) {
  Narrow(p, v.lo);
  Narrow(p + 8, v.hi);
}

// One colour in both pixels of a vector.
inline U16x8 Splat(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return U16x8{r, g, b, a, r, g, b, a}; }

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
  const U16x8 rgb = Splat(255, 255, 255, 0), opaque = Splat(0, 0, 0, 255);
  s = (s & rgb) | opaque;
  return Div255(s * a + d * (255 - a));
}

}  // namespace engine::render::detail
