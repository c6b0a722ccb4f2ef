#include "engine/render/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/asset.h"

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

int64_t Snap(double v) { return std::llround(v * static_cast<double>(SUB)); }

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
  if (!std::isfinite(hole.cx) || !std::isfinite(hole.cy) || !std::isfinite(hole.radius)) hole.radius = 0;
  const double inner = std::max(0.0, hole.radius - 0.5), outer = hole.radius + 0.5;
  hole.innerSq = inner * inner;
  hole.outerSq = outer * outer;
  return hole;
}

struct Texel {
  uint32_t r, g, b, a;
};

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

  // (tx, ty) in 16.16 texel units, texel centres at .5.
  Texel Sample(int64_t tx, int64_t ty) const {
    if (!m_bilinear) return Fetch(static_cast<int>(tx >> 16), static_cast<int>(ty >> 16));
    const int64_t sx = tx - 32768, sy = ty - 32768;
    const int x0 = static_cast<int>(sx >> 16), y0 = static_cast<int>(sy >> 16);
    const uint32_t fx = static_cast<uint32_t>((sx >> 8) & 255), fy = static_cast<uint32_t>((sy >> 8) & 255);
    const Texel a = Fetch(x0, y0), b = Fetch(x0 + 1, y0), c = Fetch(x0, y0 + 1), d = Fetch(x0 + 1, y0 + 1);
    auto mix = [fx, fy](uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11) {
      const uint32_t top = p00 * (256 - fx) + p10 * fx, bottom = p01 * (256 - fx) + p11 * fx;
      return (top * (256 - fy) + bottom * fy + 32768) >> 16;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
  }

 private:
  Texel Fetch(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    const uint8_t* p = m_pixels + (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
  }

  const uint8_t* m_pixels;
  int m_width, m_height;
  bool m_bilinear;
};

inline uint32_t Div255(uint32_t x) {  // round(x / 255) for x <= 255 * 255
  const uint32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}

// Straight-alpha source over the destination, in place.
inline void BlendPixel(uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a == 0) return;
  if (a == 255) {
    d[0] = static_cast<uint8_t>(r);
    d[1] = static_cast<uint8_t>(g);
    d[2] = static_cast<uint8_t>(b);
    d[3] = 255;
    return;
  }
  const uint32_t inv = 255 - a;
  d[0] = static_cast<uint8_t>(Div255(r * a + d[0] * inv));
  d[1] = static_cast<uint8_t>(Div255(g * a + d[1] * inv));
  d[2] = static_cast<uint8_t>(Div255(b * a + d[2] * inv));
  d[3] = static_cast<uint8_t>(a + Div255(d[3] * inv));
}

// Writes one pixel: texel times colour, through the hole, blended.
struct Shade {
  Color32 color;
  const Hole& hole;
  int targetHeight;

  void operator()(uint8_t* d, Texel t, int column, int row) const {
    uint32_t a = MulDiv255(t.a, color.a);
    if (hole.active) a = MulDiv255(a, hole.Coverage(column, row, targetHeight));
    BlendPixel(d, MulDiv255(t.r, color.r), MulDiv255(t.g, color.g), MulDiv255(t.b, color.b), a);
  }
};

void FillSpan(uint8_t* d, int count, Color32 c) {
  if (c.a == 255) {
    const uint8_t px[4] = {c.r, c.g, c.b, 255};
    for (int i = 0; i < count; ++i) std::memcpy(d + i * 4, px, 4);
    return;
  }
  for (int i = 0; i < count; ++i) BlendPixel(d + i * 4, c.r, c.g, c.b, c.a);
}

uint64_t RasterizeRect(const Quad& q, const Hole& hole, PixelBounds clip, ImageView target) {
  // Left/right and bottom/top with their texture coordinates, whichever way the quad was wound.
  double xL = q.vertices[0].position.x, xR = q.vertices[2].position.x;
  double uL = q.vertices[0].uv.x, uR = q.vertices[2].uv.x;
  double yB = q.vertices[0].position.y, yT = q.vertices[1].position.y;
  double vB = q.vertices[0].uv.y, vT = q.vertices[1].uv.y;
  if (xL > xR) std::swap(xL, xR), std::swap(uL, uR);
  if (yB > yT) std::swap(yB, yT), std::swap(vB, vT);
  if (xL == xR || yB == yT) return 0;

  const double h = target.height;
  PixelBounds b{FirstCentreAtOrAfter(Snap(xL)), FirstCentreAtOrAfter(Snap(h - yT)), FirstCentreAtOrAfter(Snap(xR)),
                FirstCentreAtOrAfter(Snap(h - yB))};
  b = Intersect(b, clip);
  if (b.Empty()) return 0;

  Sampler sampler(q.texture, q.sampling);
  const Shade shade{q.color, hole, target.height};
  const size_t width = static_cast<size_t>(b.x1 - b.x0);
  if (sampler.White() && !hole.active) {
    for (int row = b.y0; row < b.y1; ++row) FillSpan(target.Row(row) + b.x0 * 4, b.x1 - b.x0, q.color);
    return width * static_cast<size_t>(b.y1 - b.y0);
  }

  // Texel coordinate of pixel (c, r) = a + b * c (x) and a + b * r (y), in 16.16.
  const double tw = sampler.width(), th = sampler.height();
  const double bx = tw * (uR - uL) / (xR - xL);
  const double ax = tw * uL + bx * (0.5 - xL);
  const double dv = (vT - vB) / (yT - yB);
  const double v0 = vB + dv * (h - 0.5 - yB);
  const double ay = th * (1 - v0), by = th * dv;
  const int64_t stepX = std::llround(bx * 65536), startX = std::llround(ax * 65536);
  const int64_t stepY = std::llround(by * 65536), startY = std::llround(ay * 65536);
  const bool aligned = (stepX == 65536 || stepX == -65536) && (stepY == 65536 || stepY == -65536) &&
                       ((startX + stepX * b.x0 - 32768) & 0xFFFF) == 0 && ((startY + stepY * b.y0 - 32768) & 0xFFFF) == 0;
  if (aligned) sampler.UseNearest();

  for (int row = b.y0; row < b.y1; ++row) {
    const int64_t ty = startY + stepY * row;
    uint8_t* d = target.Row(row) + b.x0 * 4;
    int64_t tx = startX + stepX * b.x0;
    for (int column = b.x0; column < b.x1; ++column, tx += stepX, d += 4)
      shade(d, sampler.White() ? Texel{255, 255, 255, 255} : sampler.Sample(tx, ty), column, row);
  }
  return width * static_cast<size_t>(b.y1 - b.y0);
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
      Texel t{255, 255, 255, 255};
      if (!sampler.White()) {
        const double sum = static_cast<double>(area);
        const double tx = (static_cast<double>(w0) * p0.tx + static_cast<double>(w1) * p1.tx + static_cast<double>(w2) * p2.tx) / sum;
        const double ty = (static_cast<double>(w0) * p0.ty + static_cast<double>(w1) * p1.ty + static_cast<double>(w2) * p2.ty) / sum;
        t = sampler.Sample(std::llround(tx * 65536), std::llround(ty * 65536));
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

bool AxisAligned(const Quad& q) {
  const auto& v = q.vertices;
  return v[0].position.x == v[1].position.x && v[2].position.x == v[3].position.x &&
         v[0].position.y == v[3].position.y && v[1].position.y == v[2].position.y && v[0].uv.x == v[1].uv.x &&
         v[2].uv.x == v[3].uv.x && v[0].uv.y == v[3].uv.y && v[1].uv.y == v[2].uv.y;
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
  const uint8_t px[4] = {color.r, color.g, color.b, color.a};
  const size_t count = static_cast<size_t>(target.width) * static_cast<size_t>(target.height);
  for (size_t i = 0; i < count; ++i) std::memcpy(target.rgba + i * 4, px, 4);
}

RasterStats Rasterize(const DrawList& list, ImageView target) {
  RasterStats stats;
  if (!target.rgba || target.width <= 0 || target.height <= 0) return stats;
  for (const Quad& q : list.Quads()) {
    ++stats.quads;
    if (q.color.a == 0 || !Finite(q)) continue;
    const PixelBounds clip = ClipBounds(list, q.clip, target);
    if (clip.Empty()) continue;
    const Hole hole = HoleOf(list, q);
    stats.pixels += AxisAligned(q) ? RasterizeRect(q, hole, clip, target) : RasterizeGeneral(q, hole, clip, target);
  }
  return stats;
}

}  // namespace engine::render
