#pragma once
// What a graphic needs to append its quads to a canvas's draw list: where world points land in
// the target, the clip and canvas space to tag quads with, and the alpha of the canvas groups
// above it.

#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

struct GraphicDrawContext {
  render::DrawList* list = nullptr;
  const render::Camera* camera = nullptr;  // null: overlay, world = target pixels
  int clip = render::NO_CLIP;
  int space = render::TARGET_SPACE;
  float groupAlpha = 1;
  float pixelsPerUnit = 1;  // target pixels per canvas unit

  Vector2 ToTarget(Vector3 world) const;
  // The rect's world corners in target pixels (0 bottom-left ... 3 bottom-right).
  std::array<Vector2, 4> Corners(const RectTransform& rect) const;
  // The axis-aligned box around four target points.
  static render::ClipRect Bounds(const std::array<Vector2, 4>& corners);
  // Colour with the groups' alpha folded in.
  render::Color32 Tint(Color color) const;
  // Stamps the material, clip and space on the quads appended since `first`.
  void Tag(size_t first, const Material* material, int objectId) const;
};

}  // namespace engine::ui
