/*
 * Builds textures pixel by pixel from a callable and loads fonts from disk, turning a failed load
 * into a non-fatal test failure and a null font.
 */
#pragma once
// Small textures and fonts for the render tests.

#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/asset.h"
#include "engine/render/text.h"

namespace engine::render::testing {

// A texture whose pixel (x, y) is f(x, y).
template <class F>
std::shared_ptr<Texture2D> MakeTexture(int width, int height, F f) {
  auto texture = std::make_shared<Texture2D>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color32 c = f(x, y);
      // Four bytes per pixel, row by row: at width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4
      // = 36.
      uint8_t* p = &texture->MutablePixels()[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  texture->Apply();
  return texture;
}

inline std::shared_ptr<const Font> SystemFont(const char* path) {
  auto font = LoadFontFile(path);
  EXPECT_TRUE(font) << font.Error();
  return font ? *font : nullptr;
}

inline std::shared_ptr<const Font> DejaVu() {
  // Loaded once per process, so a failed load is kept as null too.
  static auto font = SystemFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return font;
}

}  // namespace engine::render::testing
