/*
 * Turns a sprite name into a shared Sprite and puts it on UI components. The table row gives the
 * atlas id, ResourceManager supplies the atlas, the atlas gives the rect, and BundleMgr loads the
 * texture the atlas names. Finished sprites are kept per atlas in m_atlases, which later requests
 * reuse. Init has to run first, or each name is reported as unlisted. Image and Button targets
 * receive the shared sprite, while a RawImage gets its own copy of the pixels.
 */
#include "framework/resources/sprite_manager.h"

#include <cmath>
#include <cstring>

#include "engine/core/reflection_builder.h"
#include "engine/platform/format.h"
#include "framework/core/game_logger.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resource_path_builder.h"

// The static local registers the type once, on the first call. The field names are the attribute
// names of the table's items.
const engine::TypeInfo& Reflect(engine::TypeTag<SpriteCfgItem>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<SpriteCfgItem>("SpriteCfgItem")
                                            .Field("name", &SpriteCfgItem::name)
                                            .Field("resId", &SpriteCfgItem::resId)
                                            .Register();
  return type;
}

// A second call replaces the table but leaves the sprites already cached in SpriteManager
// untouched.
void SpriteCfg::Init() { m_cfg = std::make_unique<ConfigFile<SpriteCfgItem>>(ResourcePathBuilder::BuildConfigPath(TABLE)); }

SpriteCfgItem* SpriteCfg::GetCfg(std::string_view name) const { return m_cfg ? m_cfg->GetItem(name) : nullptr; }

SpriteManager& SpriteManager::instance() {
  static SpriteManager* manager = new SpriteManager();
  return *manager;
}

void SpriteManager::Init() { m_cfg.Init(); }

namespace {

// Atlas textures are named by full asset path; the bundle layer takes uris.
std::string_view TextureUri(std::string_view path) {
  // With the root "Assets/AssetsPackage/", "Assets/AssetsPackage/SprCase/atlas.png" becomes
  // "SprCase/atlas.png"; a path without the root passes unchanged. The result is a view into the
  // caller's text.
  if (path.starts_with(BundleMgr::ASSET_ROOT)) path.remove_prefix(BundleMgr::ASSET_ROOT.size());
  return path;
}

}  // namespace

std::shared_ptr<const engine::ui::Sprite> SpriteManager::GetSprite(std::string_view spriteName) {
  const std::string name(spriteName);
  SpriteCfgItem* row = m_cfg.GetCfg(spriteName);
  if (row == nullptr) {
    GameLogger::LogError("SpriteManager GetSprite Error, null == cfgItem, name: " + name);
    return nullptr;
  }
  // Requested even for a cached sprite, because the atlas address is the cache key.
  std::shared_ptr<engine::SpriteAtlas> atlas = ResourceManager::instance().Instantiate<engine::SpriteAtlas>(row->resId);
  if (atlas == nullptr) {
    GameLogger::LogError("SpriteManager GetSprite Error, null == atlas, name: " + name);
    return nullptr;
  }
  const engine::SpriteInfo* info = atlas->Find(spriteName);
  if (info == nullptr) return nullptr;

  AtlasSprites& entry = m_atlases[atlas.get()];
  if (auto it = entry.sprites.find(name); it != entry.sprites.end()) return it->second;
  if (entry.texture == nullptr) {
    // Stored before the load is attempted, so an entry left behind by a failed load still owns its
    // atlas. Its texture stays null, and the next request tries again.
    entry.atlas = atlas;
    // The cast also gives null for an asset that is not a texture, so that case ends in the same
    // error as a failed load.
    entry.texture = std::dynamic_pointer_cast<engine::Texture2D>(BundleMgr::instance().LoadAsset(TextureUri(atlas->TexturePath())));
    if (entry.texture == nullptr) {
      // A sprite without its pixels would draw nothing and fail every pixel copy later.
      GameLogger::LogError("SpriteManager GetSprite Error, null == texture, name: " + name);
      return nullptr;
    }
  }
  auto sprite = std::make_shared<engine::ui::Sprite>();
  sprite->texture = entry.texture;
  sprite->info = *info;
  sprite->atlasPath = atlas->AssetPath();
  return entry.sprites.emplace(name, std::move(sprite)).first->second;
}

void SpriteManager::SetSprite(engine::ui::Image& image, std::string_view spriteName) { image.sprite = GetSprite(spriteName); }

void SpriteManager::SetSprite(engine::ui::Button& button, std::string_view spriteName) {
  // A button without a target graphic and one whose graphic is not an Image both give null here.
  auto* image = dynamic_cast<engine::ui::Image*>(button.targetGraphic.Get());
  if (image == nullptr) {
    GameLogger::LogError("SpriteManager SetSprite Error, null == button.image, name: " + std::string(spriteName));
    return;
  }
  SetSprite(*image, spriteName);
}

void SpriteManager::SetSprite(engine::ui::RawImage& rawImage, std::string_view spriteName) {
  std::shared_ptr<const engine::ui::Sprite> sprite = GetSprite(spriteName);
  // GetSprite's null leaves the raw image as it was, whereas the Image form is cleared by it.
  if (sprite == nullptr) return;
  const engine::SpriteInfo& info = sprite->info;
  const engine::RectInt rect{static_cast<int>(std::trunc(info.x)), static_cast<int>(std::trunc(info.y)),
                             static_cast<int>(std::trunc(info.width)), static_cast<int>(std::trunc(info.height))};
  const engine::Texture2D& atlas = *sprite->texture;
  // The far edges are compared by subtraction so that x + width cannot overflow. For (3, 3, 2, 2)
  // in a 4 x 4 atlas, 3 > 4 - 2 refuses it. The row copies below rely on this check to stay inside
  // the pixels.
  if (rect.width < 1 || rect.height < 1 || rect.x < 0 || rect.y < 0 || rect.x > atlas.width() - rect.width ||
      rect.y > atlas.height() - rect.height) {
    GameLogger::LogError(engine::Format("SpriteManager SetSprite Error, rect ({0}, {1}, {2}, {3}) outside {4}x{5}, name: {6}",
                                        rect.x, rect.y, rect.width, rect.height, atlas.width(), atlas.height(), spriteName));
    return;
  }
  auto texture = std::make_shared<engine::Texture2D>(rect.width, rect.height, engine::TextureFormat::RGBA32, false);
  const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
  for (int y = 0; y < rect.height; ++y) {
    // Byte offset of the row's first pixel, at four bytes per pixel. For the rect (1, 1, 2, 2) in
    // a 4-wide atlas, row 0 starts at (1 * 4 + 1) * 4 = 20 and row 1 at 36.
    const size_t from = (static_cast<size_t>(rect.y + y) * static_cast<size_t>(atlas.width()) + static_cast<size_t>(rect.x)) * 4;
    std::memcpy(texture->MutablePixels().data() + static_cast<size_t>(y) * rowBytes, atlas.Pixels().data() + from, rowBytes);
  }
  texture->Apply();
  rawImage.texture = std::move(texture);
}
