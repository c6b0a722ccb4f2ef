#include "engine/render/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/render/pixel_spans.h"
#include "engine/render/pixel_words.h"
#include "engine/render/resample_cache.h"

// Positions snap to 1/256 pixel (SUB) and texel coordinates are carried in 16.16 fixed point,
// so everything after the per-quad setup is integer arithmetic.
namespace engine::render {

namespace {

constexpr int64_t SUB = 256;
constexpr int64_t HALF = SUB / 2;
constexpr double MAX_COORD = 1 << 20;  // pixels; keeps edge products inside 64 bits

struct PixelBounds {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, row 0 at the top
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelBounds Intersect(PixelBounds a, PixelBounds b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// First pixel whose centre is at or right of (below) a snapped edge.
int FirstCentreAtOrAfter(int64_t fixedEdge) {
  return static_cast<int>(std::clamp<int64_t>(CeilDiv(fixedEdge - HALF, SUB), -(1 << 21), 1 << 21));
}

// std::llround without the library call (half away from zero), exact for |v| < 2^52; the
// callers keep v far inside that.
inline int64_t RoundToInt(double v) {
  const int64_t whole = static_cast<int64_t>(v);
  const double fraction = v - static_cast<double>(whole);
  return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

int64_t Snap(double v) { return RoundToInt(v * static_cast<double>(SUB)); }

bool Finite(const Quad& q) {
  for (const Vertex& v : q.vertices)
    if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.uv.x) ||
        !std::isfinite(v.uv.y) || std::fabs(v.position.x) > MAX_COORD || std::fabs(v.position.y) > MAX_COORD ||
        std::fabs(v.uv.x) > MAX_COORD || std::fabs(v.uv.y) > MAX_COORD)
      return false;
  return true;
}

// Clip rects use the same centre rule as quads, in the list's y-up space.
PixelBounds ClipBounds(const DrawList& list, int clip, ImageView target) {
  PixelBounds whole{0, 0, target.width, target.height};
  if (clip == NO_CLIP) return whole;
  if (clip < 0 || static_cast<size_t>(clip) >= list.ClipRects().size()) return {};
  const ClipRect& r = list.ClipRects()[static_cast<size_t>(clip)];
  if (!std::isfinite(r.xMin) || !std::isfinite(r.xMax) || !std::isfinite(r.yMin) || !std::isfinite(r.yMax)) return {};
  const double h = target.height;
  auto clampCoord = [](double v) { return std::clamp(v, -MAX_COORD, MAX_COORD); };
  PixelBounds b{FirstCentreAtOrAfter(Snap(clampCoord(r.xMin))), FirstCentreAtOrAfter(Snap(clampCoord(h - r.yMax))),
                FirstCentreAtOrAfter(Snap(clampCoord(r.xMax))), FirstCentreAtOrAfter(Snap(clampCoord(h - r.yMin)))};
  return Intersect(b, whole);
}

// The guide mask: a circle in target pixels (y up) where the quad is cleared.
struct Hole {
  bool active = false;
  double cx = 0, cy = 0, radius = 0;
  double innerSq = 0, outerSq = 0;  // fully clear inside, fully drawn outside

  // 0 inside the hole, 255 outside, a one-pixel ramp across the edge.
  uint32_t Coverage(int column, int row, int targetHeight) const {
    const double dx = column + 0.5 - cx, dy = targetHeight - (row + 0.5) - cy;
    const double sq = dx * dx + dy * dy;
    if (sq >= outerSq) return 255;
    if (sq <= innerSq) return 0;
    const double k = std::sqrt(sq) - radius + 0.5;
    return static_cast<uint32_t>(std::lround(std::clamp(k, 0.0, 1.0) * 255.0));
  }
};

Hole HoleOf(const DrawList& list, const Quad& q) {
  Hole hole;
  if (!q.material || q.material->Shader() != GUIDE_MASK_SHADER) return hole;
  const Vector4 centre = q.material->GetVector("_Center");
  const float radius = q.material->HasProperty("_Slider") ? q.material->GetFloat("_Slider") : q.material->GetFloat("_Silder");
  CanvasSpace space;
  if (q.space != TARGET_SPACE && q.space >= 0 && static_cast<size_t>(q.space) < list.Spaces().size())
    space = list.Spaces()[static_cast<size_t>(q.space)];
  hole.active = true;
  hole.cx = static_cast<double>(space.origin.x) + static_cast<double>(centre.x) * space.scale;
  hole.cy = static_cast<double>(space.origin.y) + static_cast<double>(centre.y) * space.scale;
  hole.radius = std::isfinite(radius) ? std::max(0.0, static_cast<double>(radius) * space.scale) : 0.0;
  if (!std::isfinite(hole.cx) || !std::isfinite(hole.cy) || !std::isfinite(hole.radius))
    hole.cx = hole.cy = hole.radius = 0;  // a broken mask darkens everything rather than nothing
  const double inner = std::max(0.0, hole.radius - 0.5), outer = hole.radius + 0.5;
  hole.innerSq = inner * inner;
  hole.outerSq = outer * outer;
  return hole;
}

using detail::BlendWord;
using detail::LoadWord;

inline void BlendPixel(uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  BlendWord(d, r | (g << 8) | (b << 16), a);
}

class Sampler {
 public:
  Sampler(const Texture2D* texture, Sampling sampling)
      : m_pixels(texture && !texture->Pixels().empty() ? texture->Pixels().data() : nullptr),
        m_width(texture ? texture->width() : 1),
        m_height(texture ? texture->height() : 1),
        m_bilinear(sampling == Sampling::Bilinear) {}

  bool White() const { return m_pixels == nullptr; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  // Bilinear sampling collapses to nearest when texels land exactly on pixel centres.
  void UseNearest() { m_bilinear = false; }
  bool Bilinear() const { return m_bilinear; }

  const uint8_t* Row(int64_t ty) const {
    const int y = static_cast<int>(std::clamp<int64_t>(ty >> 16, 0, m_height - 1));
    return m_pixels + static_cast<size_t>(y) * static_cast<size_t>(m_width) * 4;
  }
  uint32_t Nearest(const uint8_t* row, int64_t tx) const {
    return LoadWord(row + std::clamp<int64_t>(tx >> 16, 0, m_width - 1) * 4);
  }

  // (tx, ty) in 16.16 texel units, texel centres at .5; weights of 8 bits. Each row pair is
  // mixed in x, rounded to 8 bits, then the two rows in y, rounded again:
  // h = (p0 * (256 - fx) + p1 * fx + 128) >> 8, v = (h0 * (256 - fy) + h1 * fy + 128) >> 8.
  struct RowPair {
    const uint8_t* top;
    const uint8_t* bottom;
    uint32_t fy;
  };
  // The two texel rows a bilinear sample at ty reads, fixed for a whole pixel row.
  RowPair Rows(int64_t ty) const {
    const int64_t sy = ty - 32768, y0 = sy >> 16;
    return {Row(y0 << 16), Row((y0 + 1) << 16), static_cast<uint32_t>((sy >> 8) & 255)};
  }
  struct ColumnTap {
    uint32_t xa, xb, fx;  // byte offsets of the two texels in a row, and the weight of the second
  };
  ColumnTap Tap(int64_t tx) const {
    const int64_t sx = tx - 32768, x0 = sx >> 16;
    return {static_cast<uint32_t>(std::clamp<int64_t>(x0, 0, m_width - 1) * 4),
            static_cast<uint32_t>(std::clamp<int64_t>(x0 + 1, 0, m_width - 1) * 4),
            static_cast<uint32_t>((sx >> 8) & 255)};
  }
  uint32_t SampleTap(const RowPair& rows, const ColumnTap& tap) const {
    const uint32_t p00 = LoadWord(rows.top + tap.xa), p10 = LoadWord(rows.top + tap.xb), p01 = LoadWord(rows.bottom + tap.xa),
                   p11 = LoadWord(rows.bottom + tap.xb);
    if (((p00 | p10 | p01 | p11) >> 24) == 0) return 0;
    return detail::MixWord(detail::MixWord(p00, p10, tap.fx), detail::MixWord(p01, p11, tap.fx), rows.fy);
  }
  uint32_t Sample(int64_t tx, int64_t ty) const {
    if (White()) return 0xFFFFFFFFu;
    if (!m_bilinear) return Nearest(Row(ty), tx);
    return SampleTap(Rows(ty), Tap(tx));
  }

 private:
  const uint8_t* m_pixels;
  int m_width, m_height;
  bool m_bilinear;
};

// Writes one pixel: texel times colour, through the hole, blended.
struct Shade {
  Color32 color;
  const Hole& hole;
  int targetHeight;
  bool white = color == Color32{255, 255, 255, 255};

  void operator()(uint8_t* d, uint32_t t, int column, int row) const {
    const uint32_t s = white ? t : detail::TintWord(t, color);
    uint32_t a = s >> 24;
    if (hole.active) a = MulDiv255(a, hole.Coverage(column, row, targetHeight));
    BlendWord(d, s & 0xFFFFFFu, a);
  }
};

// Buffers a rasterisation reuses from quad to quad.
struct Scratch {
  detail::ColumnMap columns;
  detail::ResampleCache resampled;
  std::vector<uint8_t> rows[2];  // horizontally mixed (or gathered) texel rows
  const uint8_t* rowSource[2] = {nullptr, nullptr};

  void BeginQuad() {
    const size_t bytes = static_cast<size_t>(columns.PaddedCount()) * 4;
    for (int i = 0; i < 2; ++i) {
      if (rows[i].size() < bytes) rows[i].resize(bytes);
      rowSource[i] = nullptr;
    }
  }
  // The texel row `source` prepared by `prepare` (gathered or mixed), done once while
  // consecutive pixel rows keep reading it; `keep` is a prepared row that must stay.
  template <class Prepare>
  const uint8_t* Row(const uint8_t* source, const uint8_t* keep, Prepare prepare) {
    for (int i = 0; i < 2; ++i)
      if (rowSource[i] == source) return rows[i].data();
    const int slot = rowSource[0] == keep && keep ? 1 : 0;
    prepare(source, rows[slot].data());
    rowSource[slot] = source;
    return rows[slot].data();
  }
};

uint64_t RasterizeRect(const Quad& q, const Hole& hole, PixelBounds clip, ImageView target, Scratch& scratch) {
  // Left/right and bottom/top with their texture coordinates, whichever way the quad was wound.
  double xL = q.vertices[0].position.x, xR = q.vertices[2].position.x;
  double uL = q.vertices[0].uv.x, uR = q.vertices[2].uv.x;
  double yB = q.vertices[0].position.y, yT = q.vertices[1].position.y;
  double vB = q.vertices[0].uv.y, vT = q.vertices[1].uv.y;
  if (xL > xR) std::swap(xL, xR), std::swap(uL, uR);
  if (yB > yT) std::swap(yB, yT), std::swap(vB, vT);
  if (xL == xR || yB == yT) return 0;

  const double h = target.height;
  const PixelBounds whole{FirstCentreAtOrAfter(Snap(xL)), FirstCentreAtOrAfter(Snap(h - yT)),
                          FirstCentreAtOrAfter(Snap(xR)), FirstCentreAtOrAfter(Snap(h - yB))};
  const PixelBounds b = Intersect(whole, clip);
  if (b.Empty()) return 0;

  Sampler sampler(q.texture, q.sampling);
  const Shade shade{q.color, hole, target.height};
  const int width = b.x1 - b.x0;
  const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(b.y1 - b.y0);
  if (sampler.White()) {
    for (int row = b.y0; row < b.y1; ++row) {
      uint8_t* d = target.Row(row) + b.x0 * 4;
      if (!hole.active) {
        detail::FillSpan(d, width, q.color);
        continue;
      }
      for (int column = b.x0; column < b.x1; ++column, d += 4) shade(d, 0xFFFFFFFFu, column, row);
    }
    return area;
  }

  // Texel coordinates step by a fixed amount a pixel (16.16), from the quad's own first pixel
  // centre: a quad moved by whole pixels, or clipped, samples its texture exactly as before.
  const double tw = sampler.width(), th = sampler.height();
  const double bx = tw * (uR - uL) / (xR - xL);
  const double ax = tw * uL + bx * ((whole.x0 + 0.5) - xL);
  const double dv = (vT - vB) / (yT - yB);
  const double ay = th * (1 - (vB + dv * ((h - whole.y0 - 0.5) - yB))), by = th * dv;
  // A texture squeezed past 2^24 texels a pixel would overflow the fixed-point steps; such a
  // quad has nothing meaningful to show.
  constexpr double MAX_TEXELS = 1 << 24;
  if (!(std::fabs(ax) < MAX_TEXELS && std::fabs(bx) < MAX_TEXELS && std::fabs(ay) < MAX_TEXELS && std::fabs(by) < MAX_TEXELS))
    return 0;
  const int64_t stepX = RoundToInt(bx * 65536), stepY = RoundToInt(by * 65536);
  const int64_t firstX = RoundToInt(ax * 65536) + stepX * (b.x0 - whole.x0);
  const int64_t startY = RoundToInt(ay * 65536) - stepY * whole.y0;  // row r samples startY + stepY * r
  const bool aligned = (stepX == 65536 || stepX == -65536) && (stepY == 65536 || stepY == -65536) &&
                       ((firstX - 32768) & 0xFFFF) == 0 && ((startY + stepY * b.y0 - 32768) & 0xFFFF) == 0;
  if (aligned) sampler.UseNearest();

  if (hole.active) {  // the guide mask: per pixel, it is one quad a frame
    for (int row = b.y0; row < b.y1; ++row) {
      uint8_t* d = target.Row(row) + b.x0 * 4;
      const int64_t ty = startY + stepY * row;
      int64_t tx = firstX;
      for (int column = b.x0; column < b.x1; ++column, tx += stepX, d += 4) shade(d, sampler.Sample(tx, ty), column, row);
    }
    return area;
  }

  if (!sampler.Bilinear()) {
    const int64_t first = firstX >> 16, last = (firstX + stepX * (width - 1)) >> 16;
    // Texels running 1:1 along the row are blended straight from the texture.
    const bool direct = stepX == 65536 && first >= 0 && last < sampler.width();
    if (!direct) {
      scratch.columns.Nearest(firstX, stepX, width, sampler.width());
      scratch.BeginQuad();
    }
    const auto gather = [&](const uint8_t* texels, uint8_t* out) { scratch.columns.Gather(texels, out); };
    for (int row = b.y0; row < b.y1; ++row) {
      const uint8_t* texels = sampler.Row(startY + stepY * row);
      if (!direct) texels = scratch.Row(texels, nullptr, gather);
      detail::BlendSpan(target.Row(row) + b.x0 * 4, direct ? texels + first * 4 : texels, width, q.color);
    }
    return area;
  }

  // Bilinear: every row samples the same columns, and consecutive rows mostly share their two
  // texel rows, so each texel row is mixed horizontally once and rows only mix vertically.
  const detail::ResampleCache::Key key{q.texture, firstX, stepX, startY + stepY * b.y0, stepY, width, b.y1 - b.y0};
  bool filled = false;
  uint8_t* block = scratch.resampled.Lookup(key, filled);
  const size_t pitch = static_cast<size_t>(width) * 4;
  const auto mixRow = [&](const uint8_t* texels, uint8_t* out) { scratch.columns.MixRow(texels, out); };
  if (!block || !filled) {
    scratch.columns.Bilinear(firstX, stepX, width, sampler.width());
    scratch.BeginQuad();
  }
  if (block) {
    for (int row = b.y0; row < b.y1 && !filled; ++row) {
      const Sampler::RowPair pair = sampler.Rows(startY + stepY * row);
      const uint8_t* top = scratch.Row(pair.top, pair.bottom, mixRow);
      const uint8_t* bottom = scratch.Row(pair.bottom, pair.top, mixRow);
      detail::MixSpan(top, bottom, pair.fy, width, block + static_cast<size_t>(row - b.y0) * pitch);
    }
    for (int row = b.y0; row < b.y1; ++row)
      detail::BlendSpan(target.Row(row) + b.x0 * 4, block + static_cast<size_t>(row - b.y0) * pitch, width, q.color);
    return area;
  }
  for (int row = b.y0; row < b.y1; ++row) {
    const Sampler::RowPair pair = sampler.Rows(startY + stepY * row);
    uint8_t* d = target.Row(row) + b.x0 * 4;
    if (pair.fy == 0 || pair.top == pair.bottom) {  // the vertical mix would give the top row back
      detail::BlendSpan(d, scratch.Row(pair.top, nullptr, mixRow), width, q.color);
    } else {
      const uint8_t* top = scratch.Row(pair.top, pair.bottom, mixRow);
      const uint8_t* bottom = scratch.Row(pair.bottom, pair.top, mixRow);
      detail::BlendMixedSpan(d, top, bottom, pair.fy, width, q.color);
    }
  }
  return area;
}

struct FixedPoint {
  int64_t x, y;  // image space (row 0 at the top), 1/256 pixel
  double tx, ty;  // texel units
};

int64_t Edge(const FixedPoint& a, const FixedPoint& b, int64_t px, int64_t py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// The top-left rule for this winding (positive area, y down): top edges run in +x, left edges up.
bool TopLeft(const FixedPoint& a, const FixedPoint& b) {
  const int64_t dx = b.x - a.x, dy = b.y - a.y;
  return (dy == 0 && dx > 0) || dy < 0;
}

uint64_t RasterizeTriangle(FixedPoint p0, FixedPoint p1, FixedPoint p2, const Sampler& sampler, const Shade& shade,
                           PixelBounds clip, ImageView target) {
  int64_t area = Edge(p0, p1, p2.x, p2.y);
  if (area == 0) return 0;
  if (area < 0) std::swap(p1, p2), area = -area;
  PixelBounds b{FirstCentreAtOrAfter(std::min({p0.x, p1.x, p2.x})), FirstCentreAtOrAfter(std::min({p0.y, p1.y, p2.y})),
                FirstCentreAtOrAfter(std::max({p0.x, p1.x, p2.x}) + 1),
                FirstCentreAtOrAfter(std::max({p0.y, p1.y, p2.y}) + 1)};
  b = Intersect(b, clip);
  if (b.Empty()) return 0;
  const int64_t bias0 = TopLeft(p1, p2) ? 0 : -1, bias1 = TopLeft(p2, p0) ? 0 : -1, bias2 = TopLeft(p0, p1) ? 0 : -1;
  uint64_t written = 0;
  for (int row = b.y0; row < b.y1; ++row) {
    const int64_t py = row * SUB + HALF;
    for (int column = b.x0; column < b.x1; ++column) {
      const int64_t px = column * SUB + HALF;
      const int64_t w0 = Edge(p1, p2, px, py), w1 = Edge(p2, p0, px, py), w2 = Edge(p0, p1, px, py);
      if (w0 + bias0 < 0 || w1 + bias1 < 0 || w2 + bias2 < 0) continue;
      uint32_t t = 0xFFFFFFFFu;
      if (!sampler.White()) {
        const double sum = static_cast<double>(area);
        const double tx = (static_cast<double>(w0) * p0.tx + static_cast<double>(w1) * p1.tx + static_cast<double>(w2) * p2.tx) / sum;
        const double ty = (static_cast<double>(w0) * p0.ty + static_cast<double>(w1) * p1.ty + static_cast<double>(w2) * p2.ty) / sum;
        t = sampler.Sample(RoundToInt(tx * 65536), RoundToInt(ty * 65536));
      }
      shade(target.Row(row) + column * 4, t, column, row);
      ++written;
    }
  }
  return written;
}

uint64_t RasterizeGeneral(const Quad& q, const Hole& hole, PixelBounds clip, ImageView target) {
  const Sampler sampler(q.texture, q.sampling);
  const Shade shade{q.color, hole, target.height};
  FixedPoint p[4];
  for (int i = 0; i < 4; ++i) {
    const Vertex& v = q.vertices[static_cast<size_t>(i)];
    p[i] = {Snap(v.position.x), Snap(static_cast<double>(target.height) - v.position.y),
            static_cast<double>(v.uv.x) * sampler.width(), (1.0 - v.uv.y) * sampler.height()};
  }
  return RasterizeTriangle(p[0], p[1], p[2], sampler, shade, clip, target) +
         RasterizeTriangle(p[2], p[3], p[0], sampler, shade, clip, target);
}

}  // namespace

Color32 BlendOver(Color32 destination, Color32 source) {
  uint8_t d[4] = {destination.r, destination.g, destination.b, destination.a};
  BlendPixel(d, source.r, source.g, source.b, source.a);
  return {d[0], d[1], d[2], d[3]};
}

Color32 ToColor32(Color color) {
  auto byte = [](float v) -> uint8_t {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
  };
  return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

void Clear(ImageView target, Color32 color) {
  if (!target.rgba) return;
  const uint32_t word = uint32_t{color.r} | (uint32_t{color.g} << 8) | (uint32_t{color.b} << 16) | (uint32_t{color.a} << 24);
  // One row built, then copied: the copies run at memory speed.
  std::vector<uint32_t> row(static_cast<size_t>(target.width), word);
  for (int y = 0; y < target.height; ++y) std::memcpy(target.Row(y), row.data(), row.size() * 4);
}

RasterStats Rasterize(const DrawList& list, ImageView target) {
  RasterStats stats;
  if (!target.rgba || target.width <= 0 || target.height <= 0) return stats;
  Scratch scratch;
  for (const Quad& q : list.Quads()) {
    ++stats.quads;
    if (q.color.a == 0 || !Finite(q)) continue;
    const PixelBounds clip = ClipBounds(list, q.clip, target);
    if (clip.Empty()) continue;
    const Hole hole = HoleOf(list, q);
    stats.pixels += IsAxisAligned(q) ? RasterizeRect(q, hole, clip, target, scratch) : RasterizeGeneral(q, hole, clip, target);
  }
  return stats;
}

}  // namespace engine::render
