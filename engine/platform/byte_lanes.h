#pragma once
// Sixteen bytes of text at a time, for scans over names, values and paths: GCC vectors, which
// lower to SSE2 on x86-64 and NEON on arm64, and one bit per lane for the first or last match.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::lanes {

using Lanes = uint8_t __attribute__((vector_size(16)));
// What lane comparisons give: all ones where true.
using LaneMask = int8_t __attribute__((vector_size(16)));

static_assert(std::endian::native == std::endian::little, "lane masks are read little-endian");

// The sixteen bytes from p, which must all be readable.
inline Lanes Load(const char* p) {
  Lanes lanes;
  std::memcpy(&lanes, p, sizeof lanes);
  return lanes;
}

inline Lanes Splat(uint8_t byte) { return Lanes{} + byte; }

// One bit per lane, lane 0 lowest.
inline unsigned LaneBits(LaneMask mask) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
#else
  uint64_t low;
  uint64_t high;
  std::memcpy(&low, &mask, 8);
  std::memcpy(&high, reinterpret_cast<const char*>(&mask) + 8, 8);
  // Each lane's low bit multiplied into its own bit of the top byte.
  auto gather = [](uint64_t half) {
    return static_cast<unsigned>(((half & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
  };
  return gather(low) | (gather(high) << 8);
#endif
}

// The first lane set in the mask; 16 when none is.
inline size_t FirstSet(LaneMask mask) { return static_cast<size_t>(std::countr_zero(LaneBits(mask) | 0x10000u)); }

// The last lane set in the bits; -1 when none is.
inline int LastSet(unsigned bits) { return 31 - std::countl_zero(bits); }

}  // namespace engine::lanes
