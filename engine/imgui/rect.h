#pragma once
// Axis-aligned rectangle in screen pixels: origin top-left, y down.

#include <algorithm>

#include "engine/math/vector.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  // Half-open: a point on the right or bottom edge belongs to the neighbour.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
  constexpr bool Overlaps(const Rect& o) const {
    return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax();
  }
  // Empty (zero size, placed at the overlap's corner) when the two do not overlap.
  static constexpr Rect Intersect(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::max(left, std::min(a.xMax(), b.xMax()));
    const float bottom = std::max(top, std::min(a.yMax(), b.yMax()));
    return {left, top, right - left, bottom - top};
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
