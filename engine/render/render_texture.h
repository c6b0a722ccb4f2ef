#pragma once
// Off-screen render targets, the screen's pixels, and reading either back into a texture.
// Main thread only.

#include <memory>

#include "engine/assets/asset.h"
#include "engine/core/object.h"
#include "engine/render/image.h"

namespace engine::render {

class RenderTexture : public Object {
 public:
  // Throws std::invalid_argument unless both sides are positive and below 16384. `depthBits`
  // is recorded (0, 16, 24 or 32); the rasteriser paints in order and keeps no depth.
  RenderTexture(int width, int height, int depthBits = 24);

  int width() const { return m_color->width(); }
  int height() const { return m_color->height(); }
  int depth() const { return m_depthBits; }
  // The colour buffer, usable as a texture (a raw image showing a camera's picture).
  const std::shared_ptr<Texture2D>& ColorTexture() const { return m_color; }
  ImageView View() { return ViewOf(*m_color); }
  // Frees the pixels; a released target that is drawn to again gets them back, cleared.
  void Release();
  bool IsCreated() const { return !m_color->Pixels().empty(); }

  // The read source of ReadPixels; null means the screen. Not owned: set it back to null
  // before the target goes away (a destroyed one reads as null).
  static RenderTexture* Active();
  static void SetActive(RenderTexture* target);

 private:
  std::shared_ptr<Texture2D> m_color;
  int m_depthBits;
};

// The screen's pixels: what the frame renderer draws and --window shows, sized to
// Screen::Width() x Screen::Height() (resized, cleared to black, when those change).
ImageView ScreenPixels();
// A copy of the screen's pixels.
Image ScreenImage();

// Copies `source` (row 0 at the top) of the active read source into `destination` at
// (destX, destY); the reason names the rectangle when either side is out of range.
[[nodiscard]] Status ReadPixels(Texture2D& destination, RectInt source, int destX, int destY);

}  // namespace engine::render
