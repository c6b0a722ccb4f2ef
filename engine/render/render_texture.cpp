/*
 * Keeps one current read source and copies rectangles from it into textures. SetActive chooses the
 * source and ReadPixels resolves it at each call; null falls back to a process-wide screen image,
 * which is brought to the current screen size whenever it is accessed.
 */
#include "engine/render/render_texture.h"

#include <stdexcept>

#include "engine/core/ref.h"
#include "engine/input/screen.h"
#include "engine/render/rasterizer.h"

namespace engine::render {

namespace {
Ref<RenderTexture> s_active;

Image& ScreenBuffer() {
  static Image* screen = new Image();  // never destroyed, like the other process-wide services
  if (screen->width() != Screen::Width() || screen->height() != Screen::Height())
    *screen = Image(Screen::Width(), Screen::Height(), {0, 0, 0, 255});
  return *screen;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : Object("RenderTexture"), m_color(std::make_shared<Texture2D>(width, height)), m_depthBits(depthBits) {
  if (depthBits != 0 && depthBits != 16 && depthBits != 24 && depthBits != 32)
    throw std::invalid_argument("RenderTexture: depth must be 0, 16, 24 or 32 bits, got " + std::to_string(depthBits));
}

void RenderTexture::Release() {
  // Swapping with an empty vector gives the memory back, which clear() need not do; the empty
  // array is also what IsCreated tests.
  std::vector<uint8_t>().swap(m_color->MutablePixels());
}

RenderTexture* RenderTexture::Active() { return s_active.Get(); }
void RenderTexture::SetActive(RenderTexture* target) { s_active = target; }

ImageView ScreenPixels() { return ScreenBuffer().View(); }
Image ScreenImage() { return ScreenBuffer(); }

Status ReadPixels(Texture2D& destination, RectInt source, int destX, int destY) {
  RenderTexture* active = RenderTexture::Active();
  // Release leaves m_color in place without pixels, so this comes before a view is taken.
  if (active && !active->IsCreated()) return Fail("ReadPixels: the active render texture was released");
  const ImageView view = active ? active->View() : ScreenPixels();
  return destination.ReadPixels(view.rgba, view.width, view.height, source, destX, destY);
}

}  // namespace engine::render
