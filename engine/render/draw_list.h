#pragma once
// What a frame (or one camera) paints: quads in painting order over one render target.
//
// Coordinates are target pixels with the origin at the bottom left and y up, the way UI screen
// points are. A quad's vertices go bottom-left, top-left, top-right, bottom-right (as world
// corners 0..3 do); uv (0, 0) is the texture's bottom-left corner. Textures and materials are
// borrowed: they must outlive every rasterisation of the list. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/image.h"

namespace engine {
class Material;
class Texture2D;
}  // namespace engine

namespace engine::render {

struct Vertex {
  Vector2 position;
  Vector2 uv;
  constexpr bool operator==(const Vertex&) const = default;
};

// Left, bottom, right, top in target pixels; a pixel is inside when its centre is.
struct ClipRect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  constexpr bool operator==(const ClipRect&) const = default;
};

// Where a material's canvas-unit properties (the guide mask's "_Center" and radius) sit in the
// target: target pixel = origin + canvas point * scale.
struct CanvasSpace {
  Vector2 origin;
  float scale = 1;
  constexpr bool operator==(const CanvasSpace&) const = default;
};

enum class Sampling : uint8_t { Nearest, Bilinear };

inline constexpr int NO_CLIP = -1;
inline constexpr int TARGET_SPACE = -1;

struct Quad {
  std::array<Vertex, 4> vertices{};
  Color32 color{255, 255, 255, 255};  // multiplies the texel; canvas-group alpha is folded in
  const Texture2D* texture = nullptr;  // null: white
  const Material* material = nullptr;  // null: the default UI material
  int clip = NO_CLIP;                  // index into ClipRects()
  int space = TARGET_SPACE;            // index into Spaces()
  Sampling sampling = Sampling::Bilinear;
  int objectId = 0;                    // instance id of the object that emitted it, 0 for none
};

// True for an upright rectangle whose uv rect is upright too (the rasteriser's fast path, and
// the dump's short form).
bool IsAxisAligned(const Quad& quad);

class DrawList {
 public:
  // An axis-aligned rectangle with the whole texture (or the uv rect) on it.
  Quad& AddRect(float xMin, float yMin, float xMax, float yMax, Color32 color, const Texture2D* texture = nullptr,
                Vector4 uvRect = {0, 0, 1, 1});
  Quad& Add(const Quad& quad);
  // Indices for Quad::clip and Quad::space; equal rects share one index.
  int AddClipRect(ClipRect rect);
  int AddSpace(CanvasSpace space);

  const std::vector<Quad>& Quads() const { return m_quads; }
  std::vector<Quad>& Quads() { return m_quads; }
  const std::vector<ClipRect>& ClipRects() const { return m_clips; }
  const std::vector<CanvasSpace>& Spaces() const { return m_spaces; }
  bool Empty() const { return m_quads.empty(); }
  void Clear();

  // One line per clip rect, space and material (first use order), then per quad in painting
  // order: stable text (fixed number formatting, textures named by path, name or size) so tests check
  // geometry without pixels.
  std::string Dump() const;

 private:
  std::vector<Quad> m_quads;
  std::vector<ClipRect> m_clips;
  std::vector<CanvasSpace> m_spaces;
};

}  // namespace engine::render
