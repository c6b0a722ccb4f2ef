/*
 * Cuts a target rect and a sprite's atlas rect into matching 3 x 3 grids and appends one textured
 * quad for each cell that has an area. Borders are scaled on the target side only; in the atlas
 * they keep their size in texels, so the same texels are drawn larger or smaller.
 */
#include "engine/render/nine_slice.h"

namespace engine::render {

Vector4 SpriteUvRect(const SpriteInfo& sprite, const Texture2D& texture) {
  const float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
  // Sprite y counts down from the atlas top while v counts up. In an atlas 100 high, y 10 and
  // height 20 give v from 0.7 to 0.9.
  return {sprite.x / w, 1 - (sprite.y + sprite.height) / h, (sprite.x + sprite.width) / w, 1 - sprite.y / h};
}

void AppendSlicedSprite(DrawList& list, ClipRect rect, const SpriteInfo& sprite, const Texture2D& texture,
                        Color32 color, float pixelsPerUnit, int clip, int objectId) {
  const Vector4 uv = SpriteUvRect(sprite, texture);
  const float texW = static_cast<float>(texture.width()), texH = static_cast<float>(texture.height());
  float left = sprite.border.x * pixelsPerUnit, bottom = sprite.border.y * pixelsPerUnit;
  float right = sprite.border.z * pixelsPerUnit, top = sprite.border.w * pixelsPerUnit;
  const float width = rect.xMax - rect.xMin, height = rect.yMax - rect.yMin;
  // Borders of 30 and 10 in a rect 20 wide get k = 0.5 and become 15 and 5, leaving no centre. The
  // second condition keeps the divisor above zero.
  if (left + right > width && left + right > 0) {
    const float k = width / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > height && bottom + top > 0) {
    const float k = height / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float xs[4] = {rect.xMin, rect.xMin + left, rect.xMax - right, rect.xMax};
  const float ys[4] = {rect.yMin, rect.yMin + bottom, rect.yMax - top, rect.yMax};
  const float us[4] = {uv.x, uv.x + sprite.border.x / texW, uv.z - sprite.border.z / texW, uv.z};
  const float vs[4] = {uv.y, uv.y + sprite.border.y / texH, uv.w - sprite.border.w / texH, uv.w};
  for (int row = 0; row < 3; ++row) {
    // Skips rows without height, such as a zero border or a centre squeezed away.
    if (ys[row + 1] <= ys[row]) continue;
    for (int column = 0; column < 3; ++column) {
      if (xs[column + 1] <= xs[column]) continue;
      Quad& q = list.AddRect(xs[column], ys[row], xs[column + 1], ys[row + 1], color, &texture,
                             {us[column], vs[row], us[column + 1], vs[row + 1]});
      q.clip = clip;
      q.objectId = objectId;
    }
  }
}

}  // namespace engine::render
