/*
 * Searches its entries linearly: the first request records a key, the second allocates its block,
 * and later ones get that block back as filled.
 */
#include "engine/render/resample_cache.h"

namespace engine::render::detail {

uint8_t* ResampleCache::Lookup(const Key& key, bool& filled) {
  const size_t bytes = static_cast<size_t>(key.width) * static_cast<size_t>(key.height) * 4;
  if (bytes > MAX_BLOCK_BYTES) return nullptr;
  for (Entry& entry : m_entries) {
    if (!(entry.key == key)) continue;
    filled = !entry.texels.empty();
    if (!filled) {
      // Over budget, the key stays remembered without a block and the caller goes on sampling.
      if (m_bytes + bytes > MAX_TOTAL_BYTES) return nullptr;
      entry.texels.resize(bytes);
      m_bytes += bytes;
    }
    return entry.texels.data();
  }
  if (m_entries.size() < MAX_ENTRIES) m_entries.push_back({key, {}});
  return nullptr;
}

}  // namespace engine::render::detail
