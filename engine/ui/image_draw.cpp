// Image and raw image quads.

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/render/nine_slice.h"
#include "engine/ui/graphic_draw.h"
#include "engine/ui/image.h"

namespace engine::ui {

namespace {

// Corners run bottom-left, top-left, top-right, bottom-right in the rect's own frame, and `uv`
// holds the minimum u and v, then the maximum. Another order would flip or turn the picture.
render::Quad QuadOf(const std::array<Vector2, 4>& corners, Vector4 uv) {
  render::Quad quad;
  quad.vertices = {render::Vertex{corners[0], {uv.x, uv.y}}, render::Vertex{corners[1], {uv.x, uv.w}},
                   render::Vertex{corners[2], {uv.z, uv.w}}, render::Vertex{corners[3], {uv.z, uv.y}}};
  return quad;
}

// The corners shrunk about their centre to the sprite's aspect.
std::array<Vector2, 4> FitAspect(std::array<Vector2, 4> corners, Vector2 spriteSize) {
  // A sprite without area has no aspect to fit, and dividing by its height would fail.
  if (spriteSize.x <= 0 || spriteSize.y <= 0) return corners;
  const Vector2 centre = (corners[0] + corners[2]) * 0.5f;
  // Measured along the rect's own edges rather than the x and y axes, so a rotated rect keeps its
  // rotation.
  const Vector2 across = corners[3] - corners[0], up = corners[1] - corners[0];
  const float width = across.Magnitude(), height = up.Magnitude();
  if (width <= 0 || height <= 0) return corners;
  const float aspect = spriteSize.x / spriteSize.y;
  float sx = 1, sy = 1;
  // Only the side that is too long shrinks. A square sprite in 200 x 100 gets sx = 100 * 1 / 200 =
  // 0.5, so 100 x 100; in 100 x 200 it is sy that becomes 0.5.
  if (width / height > aspect) {
    sx = height * aspect / width;
  } else {
    sy = width / aspect / height;
  }
  const Vector2 halfAcross = across * (0.5f * sx), halfUp = up * (0.5f * sy);
  return {centre - halfAcross - halfUp, centre - halfAcross + halfUp, centre + halfAcross + halfUp,
          centre + halfAcross - halfUp};
}

}  // namespace

void Image::AppendQuads(const GraphicDrawContext& context) {
  const RectTransform* rect = GetRectTransform();
  if (rect == nullptr) return;
  const int objectId = GetSceneObject()->InstanceId();
  // Read before anything is appended, so Tag gets the index where this image's quads begin,
  // however many are added.
  const size_t first = context.list->Quads().size();
  const Texture2D* texture = sprite ? sprite->texture.get() : nullptr;
  std::array<Vector2, 4> corners = context.Corners(*rect);
  // A sliced image without a texture or border falls through to the single quad, where
  // `preserveAspect` applies again.
  if (type == ImageType::Sliced && texture && sprite->HasBorder()) {
    render::AppendSlicedSprite(*context.list, GraphicDrawContext::Bounds(corners), sprite->info, *texture, context.Tint(color), context.pixelsPerUnit,
                               context.clip, objectId);
  } else {
    if (preserveAspect && sprite) corners = FitAspect(corners, sprite->Size());
    // Without a texture the uv range is just a placeholder for the plain coloured quad.
    render::Quad quad = QuadOf(corners, texture ? render::SpriteUvRect(sprite->info, *texture) : Vector4{0, 0, 1, 1});
    quad.texture = texture;
    quad.color = context.Tint(color);
    context.list->Add(quad);
  }
  context.Tag(first, material.get(), objectId);
}

void RawImage::AppendQuads(const GraphicDrawContext& context) {
  const RectTransform* rect = GetRectTransform();
  if (rect == nullptr) return;
  const size_t first = context.list->Quads().size();
  render::Quad quad = QuadOf(context.Corners(*rect), {uvRect.xMin(), uvRect.yMin(), uvRect.xMax(), uvRect.yMax()});
  // A texture its owner destroyed draws as none, whoever still holds it.
  quad.texture = texture && texture->IsAlive() ? texture.get() : nullptr;
  quad.color = context.Tint(color);
  context.list->Add(quad);
  context.Tag(first, material.get(), GetSceneObject()->InstanceId());
}

}  // namespace engine::ui
