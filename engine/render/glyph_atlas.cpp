/*
 * Packs glyph bitmaps left to right on shelves, stacks shelves up a page and opens a new page when
 * one is full. Only the last page receives glyphs; earlier pages stay alive because slots point at
 * them.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>

namespace engine::render::detail {

namespace {
constexpr int PADDING = 1;  // keeps bilinear samples from reaching a neighbour
}

AtlasSlot GlyphAtlas::Add(const uint8_t* coverage, int width, int height, int pitch) {
  if (width <= 0 || height <= 0 || width + PADDING > m_pageSize || height + PADDING > m_pageSize) return {};
  // Width is settled before height, so the test below sees the position of the new shelf.
  if (m_pages.empty() || m_shelfX + width + PADDING > m_pageSize) {
    m_shelfX = 0;
    m_shelfY += m_shelfHeight;
    m_shelfHeight = 0;
  }
  if (m_pages.empty() || m_shelfY + height + PADDING > m_pageSize) {
    auto page = std::make_shared<Texture2D>(m_pageSize, m_pageSize);
    page->SetName("glyph atlas " + std::to_string(m_pages.size()));
    auto& pixels = page->MutablePixels();
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    m_pages.push_back(std::move(page));
    m_shelfX = m_shelfY = m_shelfHeight = 0;
  }
  Texture2D& page = *m_pages.back();
  // On an empty page a 10-wide glyph lands at x = 1 and leaves m_shelfX at 11, so its neighbour
  // starts at 12, one texel clear.
  const int x = m_shelfX + PADDING, y = m_shelfY + PADDING;
  auto& pixels = page.MutablePixels();
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      pixels[(static_cast<size_t>(y + row) * static_cast<size_t>(m_pageSize) + static_cast<size_t>(x + column)) * 4 + 3] =
          coverage[static_cast<size_t>(row) * static_cast<size_t>(pitch) + static_cast<size_t>(column)];
  page.Apply();
  m_shelfX += width + PADDING;
  m_shelfHeight = std::max(m_shelfHeight, height + PADDING);
  return {&page, x, y, width, height};
}

}  // namespace engine::render::detail
