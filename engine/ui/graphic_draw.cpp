#include "engine/ui/graphic_draw.h"

#include "engine/render/rasterizer.h"
#include "engine/ui/screen_ray.h"

namespace engine::ui {

Vector2 GraphicDrawContext::ToTarget(Vector3 world) const { return ScreenPointOf(camera, world); }

std::array<Vector2, 4> GraphicDrawContext::Corners(const RectTransform& rect) const {
  const std::array<Vector3, 4> world = rect.GetWorldCorners();
  return {ToTarget(world[0]), ToTarget(world[1]), ToTarget(world[2]), ToTarget(world[3])};
}

render::Color32 GraphicDrawContext::Tint(Color color) const {
  color.a *= groupAlpha;
  return render::ToColor32(color);
}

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
