#pragma once
// Four RGBA8 pixels widened to 16-bit lanes, as two vectors of eight lanes (GCC and Clang
// vector extensions at the 16-byte width both SSE2 and NEON have, so nothing is emulated).
// Every operation is exact integer arithmetic with the same rounding as the scalar pixel path,
// so results do not depend on the target. Internal to the rasteriser.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::render::detail {

using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));

struct Px4 {
  U16x8 lo, hi;  // pixels 0-1 and 2-3
};

// Byte i of the low (or high) half of `v` into lane i: interleaving with zero bytes.
inline U16x8 WidenLow(U8x16 v) {
  const U8x16 z{};
  return reinterpret_cast<U16x8>(__builtin_shufflevector(v, z, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
inline U16x8 WidenHigh(U8x16 v) {
  const U8x16 z{};
  return reinterpret_cast<U16x8>(
      __builtin_shufflevector(v, z, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// Two pixels from memory, loaded as one word straight into the vector's low half.
inline U16x8 Load2(const uint8_t* p) {
  using U64x2 = uint64_t __attribute__((vector_size(16)));
  uint64_t word;
  std::memcpy(&word, p, 8);
  return WidenLow(reinterpret_cast<U8x16>(U64x2{word, 0}));
}

inline Px4 Load4(const uint8_t* p) {
  U8x16 v;
  std::memcpy(&v, p, 16);
  return {WidenLow(v), WidenHigh(v)};
}

// Lanes already at most 255, so the pack's saturation never applies.
inline void Store2(uint8_t* p, U16x8 v) {
#if defined(__SSE2__)
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(reinterpret_cast<__m128i>(v), reinterpret_cast<__m128i>(v)));
#else
  const auto bytes = __builtin_convertvector(v, uint8_t __attribute__((vector_size(8))));
  std::memcpy(p, &bytes, 8);
#endif
}

inline void Store4(uint8_t* p, const Px4& v) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(reinterpret_cast<__m128i>(v.lo), reinterpret_cast<__m128i>(v.hi)));
#else
  Store2(p, v.lo);
  Store2(p + 8, v.hi);
#endif
}

// Which of four pixels are opaque and which clear (bits 3, 7, 11, 15: one per pixel's alpha
// byte), read from 16 bytes of memory.
struct AlphaBits {
  unsigned opaque, clear;
  static constexpr unsigned ALL = 0x8888;
};
inline AlphaBits AlphaBitsOf(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const unsigned opaque = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))));
  const unsigned clear = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
  return {opaque & AlphaBits::ALL, clear & AlphaBits::ALL};
#else
  AlphaBits bits{0, 0};
  for (unsigned k = 0; k < 4; ++k) {
    const uint8_t a = p[k * 4 + 3];
    bits.opaque |= a == 255 ? 8u << (k * 4) : 0;
    bits.clear |= a == 0 ? 8u << (k * 4) : 0;
  }
  return bits;
#endif
}

// One colour in both pixels of a vector.
inline U16x8 Splat(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return U16x8{r, g, b, a, r, g, b, a}; }

// Each pixel's alpha in all four of its lanes.
inline U16x8 AlphaOf(U16x8 v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7); }

// round(x / 255) per lane, for lanes up to 255 * 255: ((x + 128) * 257) >> 16, which equals
// the scalar (t + (t >> 8)) >> 8 with t = x + 128 over that whole range.
inline U16x8 Div255(U16x8 x) {
  x += 128;
#if defined(__SSE2__)
  return reinterpret_cast<U16x8>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(x), _mm_set1_epi16(257)));
#else
  return (x + (x >> 8)) >> 8;
#endif
}

// (p * (256 - f) + q * f + 128) >> 8 per lane, f in 0..255.
inline U16x8 Mix(U16x8 p, U16x8 q, U16x8 f) { return (p * (256 - f) + q * f + 128) >> 8; }

// Source over with straight alpha `a` (per lane): colour (s * a + d * (255 - a)) / 255, alpha
// a + d * (255 - a) / 255, as the scalar BlendWord.
inline U16x8 Over(U16x8 d, U16x8 s, U16x8 a) {
  s |= Splat(0, 0, 0, 255);  // alpha lanes hold at most 255, so this sets them to 255
  return Div255(s * a + d * (255 - a));
}

}  // namespace engine::render::detail
