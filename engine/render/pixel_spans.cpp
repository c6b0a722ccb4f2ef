#include "engine/render/pixel_spans.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "engine/render/pixel_lanes.h"

namespace engine::render::detail {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

inline uint32_t Load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Four texels with the alpha every one of them has at least (all) and any of them has (any),
// as 0..255 summaries: the shortcuts below only need "all opaque" and "none visible".
struct Group {
  const uint8_t* at;  // the source's own pixels when it has them
  uint32_t all, any;
};

struct Texels {
  const uint8_t* p;
  bool Read(int i, Group& g) const {
    const uint8_t* at = p + i * 4;
    const uint32_t t0 = Load(at), t1 = Load(at + 4), t2 = Load(at + 8), t3 = Load(at + 12);
    g.any = (t0 | t1 | t2 | t3) >> 24;
    if (g.any == 0) return false;
    g.all = (t0 & t1 & t2 & t3) >> 24;
    g.at = at;
    return true;
  }
  Px4 Pixels(const Group& g) const { return Load4(g.at); }
  Texels Tail(int from, int count, uint8_t* padded) const {
    std::memcpy(padded, p + from * 4, static_cast<size_t>(count) * 4);
    return {padded};
  }
};

struct Mixed {
  const uint8_t* top;
  const uint8_t* bottom;
  U16x8 fy;
  bool Read(int i, Group& g) const {
    const uint8_t *a = top + i * 4, *b = bottom + i * 4;
    uint32_t any = 0, all = ~0u;
    for (int k = 0; k < 16; k += 4) {
      const uint32_t x = Load(a + k), y = Load(b + k);
      any |= x | y;
      all &= x & y;
    }
    g.any = any >> 24;
    if (g.any == 0) return false;  // the mix of clear texels is clear
    g.all = all >> 24;              // and of opaque ones opaque
    g.at = a;
    return true;
  }
  Px4 Pixels(const Group& g) const {
    const uint8_t* b = bottom + (g.at - top);
    const Px4 p = Load4(g.at), q = Load4(b);
    return {Mix(p.lo, q.lo, fy), Mix(p.hi, q.hi, fy)};
  }
  // The rows are padded by their producer: the tail reads in place.
  Mixed Tail(int from, int, uint8_t*) const { return {top + from * 4, bottom + from * 4, fy}; }
};

template <bool TINTED, class Source>
inline void BlendGroup(uint8_t* d, const Source& source, const Group& g, U16x8 tint, bool tintOpaque) {
  if constexpr (!TINTED && std::is_same_v<Source, Texels>)
    if (g.all == 255) return (void)std::memcpy(d, g.at, 16);
  Px4 s = source.Pixels(g);
  if constexpr (TINTED) s = {Div255(s.lo * tint), Div255(s.hi * tint)};
  if (g.all == 255 && (!TINTED || tintOpaque)) return Store4(d, s);  // what Over gives at alpha 255
  const Px4 under = Load4(d);
  Store4(d, {Over(under.lo, s.lo, AlphaOf(s.lo)), Over(under.hi, s.hi, AlphaOf(s.hi))});
}

// The last n % 4 pixels go through a zero-padded copy, so no read or write leaves the span.
template <bool TINTED, class Source>
void BlendRun(uint8_t* d, int n, Color32 tint, const Source& source) {
  const U16x8 t = Splat(tint.r, tint.g, tint.b, tint.a);
  const bool tintOpaque = tint.a == 255;
  Group g;
  int i = 0;
  for (; i + 4 <= n; i += 4)
    if (source.Read(i, g)) BlendGroup<TINTED>(d + i * 4, source, g, t, tintOpaque);
  if (i == n) return;
  const size_t bytes = static_cast<size_t>(n - i) * 4;
  uint8_t padded[16] = {}, pixels[16] = {};
  const Source rest = source.Tail(i, n - i, padded);
  std::memcpy(pixels, d + i * 4, bytes);
  if (rest.Read(0, g)) {
    BlendGroup<TINTED>(pixels, rest, g, t, tintOpaque);
    std::memcpy(d + i * 4, pixels, bytes);
  }
}

bool IsWhite(Color32 c) { return c == Color32{255, 255, 255, 255}; }

}  // namespace

void BlendSpan(uint8_t* destination, const uint8_t* texels, int n, Color32 tint) {
  if (IsWhite(tint)) return BlendRun<false>(destination, n, tint, Texels{texels});
  BlendRun<true>(destination, n, tint, Texels{texels});
}

void BlendMixedSpan(uint8_t* destination, const uint8_t* top, const uint8_t* bottom, uint32_t fy, int n, Color32 tint) {
  const uint16_t f = static_cast<uint16_t>(fy);
  const Mixed source{top, bottom, U16x8{} + f};
  if (IsWhite(tint)) return BlendRun<false>(destination, n, tint, source);
  BlendRun<true>(destination, n, tint, source);
}

void FillSpan(uint8_t* destination, int n, Color32 c) {
  const uint32_t word = uint32_t{c.r} | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16) | (uint32_t{c.a} << 24);
  if (c.a == 255) {
    for (int i = 0; i < n; ++i) std::memcpy(destination + i * 4, &word, 4);
    return;
  }
  const U16x8 s = Splat(c.r, c.g, c.b, c.a), a = U16x8{} + static_cast<uint16_t>(c.a);
  const auto blend = [&](uint8_t* d) {
    const Px4 under = Load4(d);
    Store4(d, {Over(under.lo, s, a), Over(under.hi, s, a)});
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) blend(destination + i * 4);
  if (i == n) return;
  uint8_t pixels[16] = {};
  const size_t bytes = static_cast<size_t>(n - i) * 4;
  std::memcpy(pixels, destination + i * 4, bytes);
  blend(pixels);
  std::memcpy(destination + i * 4, pixels, bytes);
}

void ColumnMap::Nearest(int64_t startX, int64_t stepX, int n, int textureWidth) {
  m_count = m_padded = n;
  m_first.resize(static_cast<size_t>(n));
  int64_t tx = startX;
  for (int i = 0; i < n; ++i, tx += stepX)
    m_first[static_cast<size_t>(i)] = static_cast<uint32_t>(std::clamp<int64_t>(tx >> 16, 0, textureWidth - 1) * 4);
}

void ColumnMap::Bilinear(int64_t startX, int64_t stepX, int n, int textureWidth) {
  m_count = n;
  m_padded = (n + 3) & ~3;
  const size_t padded = static_cast<size_t>(m_padded);
  m_first.resize(padded);
  m_second.resize(padded);
  m_weights.resize(padded * 4);
  int64_t tx = startX;
  for (size_t i = 0; i < padded; ++i) {
    if (i < static_cast<size_t>(n)) {
      const int64_t sx = tx - 32768, x0 = sx >> 16;
      m_first[i] = static_cast<uint32_t>(std::clamp<int64_t>(x0, 0, textureWidth - 1) * 4);
      m_second[i] = static_cast<uint32_t>(std::clamp<int64_t>(x0 + 1, 0, textureWidth - 1) * 4);
      std::fill_n(&m_weights[i * 4], 4, static_cast<uint16_t>((sx >> 8) & 255));
      tx += stepX;
    } else {
      m_first[i] = m_first[i - 1], m_second[i] = m_second[i - 1];
      std::fill_n(&m_weights[i * 4], 4, uint16_t{0});
    }
  }
}

void ColumnMap::Gather(const uint8_t* row, uint8_t* out) const {
  for (int i = 0; i < m_count; ++i) std::memcpy(out + i * 4, row + m_first[static_cast<size_t>(i)], 4);
}

void ColumnMap::MixRow(const uint8_t* row, uint8_t* out) const {
  const uint32_t* first = m_first.data();
  const uint32_t* second = m_second.data();
  for (int i = 0; i < m_padded; i += 2) {
    const U16x8 left = Pair(Load(row + first[i]), Load(row + first[i + 1]));
    const U16x8 right = Pair(Load(row + second[i]), Load(row + second[i + 1]));
    U16x8 f;
    std::memcpy(&f, &m_weights[static_cast<size_t>(i) * 4], sizeof f);
    Narrow(out + i * 4, Mix(left, right, f));
  }
}

}  // namespace engine::render::detail
