#include <stb_image.h>

#include <algorithm>
#include <climits>

#include "engine/assets/asset.h"

namespace engine {

Texture2D::Texture2D(std::string path, int width, int height, std::vector<uint8_t> rgba)
    : Asset(AssetKind::Texture2D, std::move(path)), m_width(width), m_height(height), m_rgba(std::move(rgba)) {}

Outcome<std::shared_ptr<Texture2D>> Texture2D::DecodeImage(std::string path, const std::vector<uint8_t>& bytes) {
  // Refuse images whose pixels alone would take more than 256 MiB before stb allocates them.
  constexpr long long MAX_PIXELS = 64ll * 1024 * 1024;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(path + ": image file too large");
  int width = 0, height = 0, channels = 0;
  const int size = static_cast<int>(bytes.size());
  if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels))
    return Fail(path + ": not a PNG or JPEG image (" + stbi_failure_reason() + ")");
  if (static_cast<long long>(width) * height > MAX_PIXELS)
    return Fail(path + ": image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large");
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
  if (!pixels) return Fail(path + ": cannot decode image (" + stbi_failure_reason() + ")");
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return std::make_shared<Texture2D>(std::move(path), width, height, std::move(rgba));
}

Color Texture2D::GetPixel(int x, int y) const {
  if (m_width <= 0 || m_height <= 0) return Color::Clear();
  x = std::clamp(x, 0, m_width - 1);
  y = std::clamp(y, 0, m_height - 1);
  const uint8_t* p = &m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace engine
