/*
 * Helpers for turning a graphic's rect into tagged quads: project the corners to target pixels,
 * box them, fade the colour, then stamp the shared draw state.
 */
#include "engine/ui/graphic_draw.h"

#include <algorithm>

#include "engine/render/rasterizer.h"
#include "engine/ui/screen_ray.h"

namespace engine::ui {

Vector2 GraphicDrawContext::ToTarget(Vector3 world) const { return ScreenPointOf(camera, world); }

std::array<Vector2, 4> GraphicDrawContext::Corners(const RectTransform& rect) const {
  const std::array<Vector3, 4> world = rect.GetWorldCorners();
  return {ToTarget(world[0]), ToTarget(world[1]), ToTarget(world[2]), ToTarget(world[3])};
}

render::ClipRect GraphicDrawContext::Bounds(const std::array<Vector2, 4>& corners) {
  // Starts from a real corner, not zero, so a box far from the origin does not stretch to include
  // it.
  render::ClipRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Vector2& c : corners) {
    box.xMin = std::min(box.xMin, c.x);
    box.yMin = std::min(box.yMin, c.y);
    box.xMax = std::max(box.xMax, c.x);
    box.yMax = std::max(box.yMax, c.y);
  }
  return box;
}

render::Color32 GraphicDrawContext::Tint(Color color) const {
  color.a *= groupAlpha;
  return render::ToColor32(color);
}

// `first` is the list size taken before appending; earlier quads keep their tags, and nothing
// happens if none were added.
void GraphicDrawContext::Tag(size_t first, const Material* material, int objectId) const {
  auto& quads = list->Quads();
  for (size_t i = first; i < quads.size(); ++i) {
    quads[i].material = material;
    quads[i].clip = clip;
    quads[i].space = space;
    quads[i].objectId = objectId;
  }
}

}  // namespace engine::ui
