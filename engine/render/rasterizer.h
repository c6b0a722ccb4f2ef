#pragma once
// The deterministic software rasteriser: the same draw list gives the same bytes on every
// machine and build (integer coverage and blending; the few float steps are plain IEEE
// operations, built without contraction). One thread; no state between calls.
//
// Coverage: vertices snap to 1/256 pixel; a pixel is covered when its centre is inside, with
// the top-left rule on edges (in the target's row-0-at-top space), so quads that share an edge
// never both paint the pixels on it. Blending is source-over with straight alpha, each product
// rounded to nearest (x * y / 255). Materials: "UI/Default" (and any unknown shader) draws the
// texel times the colour; the guide mask (GUIDE_MASK_SHADER) draws the same but clears a circle
// of radius "_Slider" (or "_Silder") around "_Center", both in canvas units of the quad's space,
// with a one-pixel soft edge.

#include <cstdint>

#include "engine/render/draw_list.h"
#include "engine/render/image.h"

namespace engine::render {

inline constexpr const char* DEFAULT_SHADER = "UI/Default";
inline constexpr const char* GUIDE_MASK_SHADER = "UI/GuideMask";

struct RasterStats {
  uint64_t quads = 0;
  uint64_t pixels = 0;  // pixels written (covered and inside the clip)
};

// Paints `list` over `target` in painting order. Quads off the target, with no area, or with
// non-finite coordinates paint nothing.
RasterStats Rasterize(const DrawList& list, ImageView target);

// Fills the target with one colour (camera clears).
void Clear(ImageView target, Color32 color);

// 8-bit helpers the pipeline is defined by, exposed for tests and other pixel code.
constexpr uint8_t MulDiv255(uint32_t x, uint32_t y) {  // round(x * y / 255) for x, y <= 255
  const uint32_t t = x * y + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}
// Source-over with straight alpha.
Color32 BlendOver(Color32 destination, Color32 source);
// 0..255 per channel, NaN as 0.
Color32 ToColor32(Color color);

}  // namespace engine::render
