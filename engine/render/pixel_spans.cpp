/*
 * Blends, mixes and fills horizontal runs of RGBA8 pixels, four at a time with vector lanes and
 * the remainder one by one. A source type supplies the pixels, either straight from one row or
 * mixed from two, and the same blending loop serves both, with or without a tint. ColumnMap
 * prepares where each destination column reads in a texture row; once it is built by Nearest or
 * Bilinear, it can be applied to row after row. Gather goes with the first and MixRow with the
 * second.
 */
#include "engine/render/pixel_spans.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/render/pixel_lanes.h"
#include "engine/render/pixel_words.h"

namespace engine::render::detail {
namespace {

// Four source pixels, once known not to be all clear; the shortcuts below need only that and
// whether all four are opaque.
struct Group {
  // Start of the group in its row; for Mixed this is the top row, and the place in the bottom row
  // follows from the same offset.
  const uint8_t* at;
  bool opaque;
};

struct Texels {
  const uint8_t* p;
  bool Read(int i, Group& g) const {
    g.at = p + i * 4;
    const AlphaBits bits = AlphaBitsOf(g.at);
    g.opaque = bits.opaque == AlphaBits::ALL;
    // False when all four alphas are 0. The caller then skips the group, which changes nothing
    // because blending at alpha 0 gives back the destination exactly.
    return bits.clear != AlphaBits::ALL;
  }
  Px4 Pixels(const Group& g) const { return Load4(g.at); }
  uint32_t Texel(int i) const { return LoadWord(p + i * 4); }
};

struct Mixed {
  const uint8_t* top;
  const uint8_t* bottom;
  // Weight of the bottom row out of 256, the same in every lane, which is why Texel can read lane
  // 0 alone.
  U16x8 fy;
  bool Read(int i, Group& g) const {
    g.at = top + i * 4;
    const AlphaBits a = AlphaBitsOf(g.at), b = AlphaBitsOf(bottom + i * 4);
    g.opaque = (a.opaque & b.opaque) == AlphaBits::ALL;  // the mix of opaque texels is opaque
    return (a.clear & b.clear) != AlphaBits::ALL;       // and of clear ones clear
  }
  Px4 Pixels(const Group& g) const {
    const Px4 p = Load4(g.at), q = Load4(bottom + (g.at - top));
    return {Mix(p.lo, q.lo, fy), Mix(p.hi, q.hi, fy)};
  }
  uint32_t Texel(int i) const { return MixWord(LoadWord(top + i * 4), LoadWord(bottom + i * 4), fy[0]); }
};

template <bool TINTED, class Source>
inline void BlendGroup(uint8_t* d, const Source& source, const Group& g, U16x8 tint, bool tintOpaque) {
  // Opaque, untinted texels replace the destination, so they are copied without being widened to
  // lanes.
  if constexpr (!TINTED && std::is_same_v<Source, Texels>)
    if (g.opaque) return (void)std::memcpy(d, g.at, 16);
  Px4 s = source.Pixels(g);
  // A product is at most 255 * 255 = 65025, so it fits a 16-bit lane. The tint scales alpha too,
  // and hence the test of tintOpaque below.
  if constexpr (TINTED) s = {Div255(s.lo * tint), Div255(s.hi * tint)};
  if (std::is_same_v<Source, Texels> && g.opaque && (!TINTED || tintOpaque)) return Store4(d, s);  // Over at alpha 255
  const Px4 under = Load4(d);
  // Source 200 at alpha 128 over 100 gives (25600 + 12700) / 255, rounded to 150.
  Store4(d, {Over(under.lo, s.lo, AlphaOf(s.lo)), Over(under.hi, s.hi, AlphaOf(s.hi))});
}

// Four pixels a step; the last n % 4 one at a time, by the scalar definition.
template <bool TINTED, class Source>
void BlendRun(uint8_t* d, int n, Color32 tint, const Source& source) {
  const U16x8 t = Splat(tint.r, tint.g, tint.b, tint.a);
  const bool tintOpaque = tint.a == 255;
  Group g;
  int i = 0;
  for (; i + 4 <= n; i += 4)
    if (source.Read(i, g)) BlendGroup<TINTED>(d + i * 4, source, g, t, tintOpaque);
  for (; i < n; ++i) {
    const uint32_t s = TINTED ? TintWord(source.Texel(i), tint) : source.Texel(i);
    // The word holds red in its low byte and alpha in its top byte, so this splits it into colour
    // and alpha.
    BlendWord(d + i * 4, s & 0xFFFFFFu, s >> 24);
  }
}

bool IsWhite(Color32 c) { return c == Color32{255, 255, 255, 255}; }

}  // namespace

// A white tint multiplies by 255 / 255 and leaves each value as it was, so the untinted loop gives
// the same pixels with less work.
void BlendSpan(uint8_t* destination, const uint8_t* texels, int n, Color32 tint) {
  if (IsWhite(tint)) return BlendRun<false>(destination, n, tint, Texels{texels});
  BlendRun<true>(destination, n, tint, Texels{texels});
}

void BlendMixedSpan(uint8_t* destination, const uint8_t* top, const uint8_t* bottom, uint32_t fy, int n, Color32 tint) {
  const uint16_t f = static_cast<uint16_t>(fy);
  // Adding a scalar to a zero vector puts it in every lane. A weight of 0 yields the top row
  // exactly.
  const Mixed source{top, bottom, U16x8{} + f};
  if (IsWhite(tint)) return BlendRun<false>(destination, n, tint, source);
  BlendRun<true>(destination, n, tint, source);
}

void MixSpan(const uint8_t* top, const uint8_t* bottom, uint32_t fy, int n, uint8_t* out) {
  const Mixed source{top, bottom, U16x8{} + static_cast<uint16_t>(fy)};
  int i = 0;
  for (Group g; i + 4 <= n; i += 4) {
    // Read is not called here: clear groups must be written as well, since `out` receives the mix
    // itself and is not blended with what it held.
    g.at = top + i * 4;
    Store4(out + i * 4, source.Pixels(g));
  }
  for (; i < n; ++i) StoreWord(out + i * 4, source.Texel(i));
}

void FillSpan(uint8_t* destination, int n, Color32 c) {
  const uint32_t word = uint32_t{c.r} | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16) | (uint32_t{c.a} << 24);
  // An opaque colour hides what lies beneath, so the destination need not be read.
  if (c.a == 255) {
    for (int i = 0; i < n; ++i) std::memcpy(destination + i * 4, &word, 4);
    return;
  }
  // The colour and its alpha are the same for the whole run, so both vectors are built once
  // outside the loop.
  const U16x8 s = Splat(c.r, c.g, c.b, c.a), a = U16x8{} + static_cast<uint16_t>(c.a);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint8_t* d = destination + i * 4;
    const Px4 under = Load4(d);
    Store4(d, {Over(under.lo, s, a), Over(under.hi, s, a)});
  }
  for (; i < n; ++i) BlendWord(destination + i * 4, word & 0xFFFFFFu, c.a);
}

// Positions are 16.16 fixed point and the stored offsets are in bytes. Starting at 0.5 with a step
// of 0.5 visits 0.5, 1.0 and 1.5, giving texels 0, 1, 1 and offsets 0, 4, 4.
void ColumnMap::Nearest(int64_t startX, int64_t stepX, int n, int textureWidth) {
  m_count = m_padded = n;
  m_first.resize(static_cast<size_t>(n));
  int64_t tx = startX;
  for (int i = 0; i < n; ++i, tx += stepX)
    m_first[static_cast<size_t>(i)] = static_cast<uint32_t>(std::clamp<int64_t>(tx >> 16, 0, textureWidth - 1) * 4);
}

void ColumnMap::Bilinear(int64_t startX, int64_t stepX, int n, int textureWidth) {
  m_count = n;
  // Rounds up to a multiple of four, 5 to 8 for instance. MixRow writes this many pixels, so its
  // output needs room for them and not just for n.
  m_padded = (n + 3) & ~3;
  m_single = textureWidth < 2;
  const size_t padded = static_cast<size_t>(m_padded);
  m_first.resize(padded);
  // Eight weights a column: four for the channels of the left texel, then four for those of the
  // right.
  m_weights.resize(padded * 8);
  int64_t tx = startX;
  for (size_t i = 0; i < padded; ++i) {
    uint16_t* w = &m_weights[i * 8];
    // Padding repeats the last real column. With n = 0 there is no padding either, so i - 1 stays
    // valid.
    if (i >= static_cast<size_t>(n)) {
      m_first[i] = m_first[i - 1];
      std::copy_n(w - 8, 8, w);
      continue;
    }
    // Texel centres lie at half positions, so half a texel is taken off first. Position 1.25
    // becomes 0.75: x0 is 0 and f is 192, which weights the texels 64 and 192.
    const int64_t sx = tx - 32768, x0 = sx >> 16, f = (sx >> 8) & 255;
    tx += stepX;
    // Each column reads one texel pair with one 8-byte load. A column clamped at an edge reads
    // a single texel twice, which is the pair beside it weighted all to that texel.
    uint16_t left = static_cast<uint16_t>(256 - f), right = static_cast<uint16_t>(f);
    int64_t pair = x0;
    // In a texture 4 wide, x0 = -1 reads pair 0 with all the weight on the left, and x0 = 3 reads
    // pair 2 with all of it on the right.
    if (x0 < 0 || x0 + 1 > textureWidth - 1) {
      const int64_t texel = std::clamp<int64_t>(x0, 0, textureWidth - 1);
      pair = texel < textureWidth - 1 ? texel : texel - 1;
      left = pair == texel ? 256 : 0;
      right = static_cast<uint16_t>(256 - left);
    }
    // A texture one texel wide gives pair -1, raised to 0 here; MixRow does not use the offset in
    // that case.
    m_first[i] = static_cast<uint32_t>(std::max<int64_t>(pair, 0) * 4);
    std::fill_n(w, 4, left);
    std::fill_n(w + 4, 4, right);
  }
}

void ColumnMap::Gather(const uint8_t* row, uint8_t* out) const {
  for (int i = 0; i < m_count; ++i) std::memcpy(out + i * 4, row + m_first[static_cast<size_t>(i)], 4);
}

void ColumnMap::MixRow(const uint8_t* row, uint8_t* out) const {
  const int count = m_padded;
  // The general path loads two texels at once, which would run past the end of a row that has only
  // one.
  if (m_single) {  // one texel wide: every mix gives that texel
    for (int i = 0; i < count; ++i) std::memcpy(out + i * 4, row, 4);
    return;
  }
  const uint32_t* first = m_first.data();
  const uint16_t* weights = m_weights.data();
  for (int i = 0; i < count; i += 2) {
    U16x8 wa, wb;
    std::memcpy(&wa, weights + i * 8, 16);
    std::memcpy(&wb, weights + i * 8 + 8, 16);
    // The two weights of a column add up to 256, so the sum below is at most 255 * 256 + 128 =
    // 65408 and cannot overflow a lane.
    const U16x8 a = Load2(row + first[i]) * wa, b = Load2(row + first[i + 1]) * wb;
    // Each product vector holds the left and right texel of one column. The shuffles regroup them
    // so that one addition finishes both columns.
    const U16x8 left = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
    const U16x8 right = __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
    Store2(out + i * 4, (left + right + 128) >> 8);
  }
}

}  // namespace engine::render::detail
