#pragma once
// Sliced sprites: the nine quads that keep a sprite's borders at their pixel size while the
// centre stretches.

#include <vector>

#include "engine/assets/asset.h"
#include "engine/render/draw_list.h"

namespace engine::render {

// `rect` is left, bottom, right, top in target pixels; `sprite` gives the atlas rect and
// border (left, bottom, right, top in sprite pixels), `texture` the atlas. `pixelsPerUnit`
// scales the border into target pixels (2 draws borders twice as thick). Borders wider than
// the rect shrink in proportion, as engines do, so the quads never overlap or turn inside
// out. Empty slices (zero border) are left out. Quads are appended to `list` in row order from
// the bottom left and carry `color`, `clip` and `objectId`.
void AppendSlicedSprite(DrawList& list, ClipRect rect, const SpriteInfo& sprite, const Texture2D& texture,
                        Color32 color, float pixelsPerUnit = 1, int clip = NO_CLIP, int objectId = 0);

// The uv rect (xMin, yMin, xMax, yMax, v up) of a sprite inside its atlas texture.
Vector4 SpriteUvRect(const SpriteInfo& sprite, const Texture2D& texture);

}  // namespace engine::render
