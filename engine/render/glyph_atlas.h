#pragma once
// Glyph bitmaps packed into shared atlas textures (white, coverage in alpha), shelf by shelf.
// Internal to the text system.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/asset.h"

namespace engine::render::detail {

struct AtlasSlot {
  const Texture2D* page = nullptr;  // null for an empty glyph (a space)
  int x = 0, y = 0, width = 0, height = 0;
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(int pageSize) : m_pageSize(pageSize) {}
  // Copies an 8-bit coverage bitmap (`pitch` bytes a row) in; a glyph larger than a page is
  // refused (an empty slot).
  AtlasSlot Add(const uint8_t* coverage, int width, int height, int pitch);
  size_t PageCount() const { return m_pages.size(); }

 private:
  int m_pageSize;
  std::vector<std::shared_ptr<Texture2D>> m_pages;
  int m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
};

}  // namespace engine::render::detail
