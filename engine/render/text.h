#pragma once
// Text through FreeType (glyphs) and HarfBuzz (shaping): UTF-8 in, glyph quads out.
//
// Each label names its font; code points it lacks fall back to the CJK fonts, then to the
// built-in font, one whole cluster (a base and its combining marks) at a time, so a
// Vietnamese mark stays on its base's font and HarfBuzz places it there. Glyphs are rendered
// once per (font, glyph, pixel size) into shared atlas textures (white, coverage in alpha).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/render/draw_list.h"

namespace engine::render {

enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct TextSettings {
  int fontSize = 14;           // in layout units
  float lineSpacing = 1;       // times the font's line height
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;            // break lines at the rect's width; false lets them run on
  bool bestFit = false;        // the largest size in [minSize, maxSize] whose layout fits the rect
  int minSize = 10, maxSize = 40;
  float pixelsPerUnit = 1;     // target pixels per layout unit: glyphs are rendered at that scale
};

// One glyph's box in layout units, relative to the rect's bottom-left corner, y up.
struct PlacedGlyph {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  Vector4 uv;                      // xMin, yMin, xMax, yMax in the atlas, v up
  const Texture2D* atlas = nullptr;
  uint32_t cluster = 0;            // byte offset of its cluster in the text
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int fontSize = 0;               // the size used (best fit may pick one below the setting)
  int lineCount = 0;
  int missingGlyphs = 0;          // code points no font in the chain has
  float width = 0, height = 0;    // the laid-out block (widest line, all lines)
};

class TextSystem {
 public:
  static TextSystem& Instance();

  // Fonts tried after a label's own; the defaults are WenQuanYi Micro Hei and DejaVu Sans from
  // the system font folder. Fonts are kept alive while the system uses them.
  void SetCjkFallbacks(std::vector<std::shared_ptr<const Font>> fonts);
  void SetBuiltinFont(std::shared_ptr<const Font> font);
  const std::shared_ptr<const Font>& BuiltinFont();

  // Lays `text` out in a rect of `rectSize` layout units; `font` null means the built-in font.
  TextLayout Layout(std::string_view text, const std::shared_ptr<const Font>& font, const TextSettings& settings,
                    Vector2 rectSize);
  // Unconstrained size: the widest line and the height of all lines, without wrapping.
  Vector2 PreferredSize(std::string_view text, const std::shared_ptr<const Font>& font, const TextSettings& settings);

  // The built-in chain's advance of one code point and its line height, in pixels at `pixelSize`
  // (what the immediate-mode GUI measures with); 0 for a code point no font has.
  float Advance(char32_t codepoint, int pixelSize);
  float LineHeight(int pixelSize);

  // One quad per glyph: layout unit u maps to target pixel rectOrigin + u * scale.
  static void AppendQuads(const TextLayout& layout, DrawList& list, Vector2 rectOrigin, float scale, Color32 color,
                          int clip = NO_CLIP, int objectId = 0);

  // Atlas pages made so far (each ATLAS_SIZE square); they live until ResetCaches.
  size_t AtlasPageCount() const;
  // Drops faces, glyphs and atlas pages; quads made before point at freed textures.
  void ResetCaches();

  static constexpr int ATLAS_SIZE = 1024;

  ~TextSystem();
  struct State;  // faces, glyph cache and atlas (text.cpp)

 private:
  TextSystem();
  std::unique_ptr<State> m_state;
};

// Loads a font file (the system fonts, a test font); the reason names the path on failure.
[[nodiscard]] Outcome<std::shared_ptr<const Font>> LoadFontFile(const std::string& path);

}  // namespace engine::render
