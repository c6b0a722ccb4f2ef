/*
 * Turns the names a template holds into live sprites, textures, fonts and materials, and live ones
 * back into names for saving. Loading goes through Require, which makes a failed lookup an
 * exception; an empty reference gives null without a lookup. Saving relies on what loading leaves
 * behind: the atlas path on a sprite, the asset path on a texture and the empty asset path on a
 * built-in material.
 */
#include "engine/ui/ui_assets.h"

#include <stdexcept>

#include "engine/assets/asset_lookup.h"
#include "engine/core/reflection_builder.h"
#include "engine/render/rasterizer.h"

namespace engine::ui {
namespace {

template <class T>
std::shared_ptr<T> Require(std::string_view path, std::string_view kind) {
  Outcome<std::shared_ptr<T>> found = AssetLookup::Find<T>(path, kind);
  if (!found) throw std::runtime_error(found.Error());
  return *found;
}

bool IsBuiltInMaterial(std::string_view name) {
  return name == render::DEFAULT_SHADER || name == render::GUIDE_MASK_SHADER;
}

}  // namespace

std::shared_ptr<const Sprite> LoadSprite(const SpriteAsset& reference) {
  if (reference.atlas.empty() && reference.name.empty() && reference.texture.empty()) return nullptr;
  if (!reference.texture.empty()) {
    // Checked before any lookup, so a mixed reference is refused even when its files do not exist.
    if (!reference.atlas.empty() || !reference.name.empty())
      throw std::runtime_error("a sprite names either an atlas and a sprite or a texture, not both");
    auto sprite = Sprite::FromTexture(Require<Texture2D>(reference.texture, "a texture"));
    return sprite;
  }
  if (reference.atlas.empty()) throw std::runtime_error("sprite '" + reference.name + "' names no atlas");
  auto atlas = Require<SpriteAtlas>(reference.atlas, "a sprite atlas");
  const SpriteInfo* info = atlas->Find(reference.name);
  if (!info) throw std::runtime_error("no sprite '" + reference.name + "' in atlas '" + reference.atlas + "'");
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = Require<Texture2D>(atlas->TexturePath(), "a texture");
  sprite->info = *info;
  // SpriteAssetOf needs this path to save the sprite as an atlas entry.
  sprite->atlasPath = reference.atlas;
  return sprite;
}

SpriteAsset SpriteAssetOf(const Sprite* sprite) {
  if (!sprite) return {};
  // The atlas is tested first because an atlas sprite's texture can have a path too; going by the
  // texture would save the whole sheet instead of the one sprite.
  if (!sprite->atlasPath.empty()) return {sprite->atlasPath, sprite->info.name, ""};
  if (sprite->texture && !sprite->texture->AssetPath().empty()) return {"", "", sprite->texture->AssetPath()};
  return {};
}

std::shared_ptr<const Texture2D> LoadTexture(std::string_view path) {
  if (path.empty()) return nullptr;
  return Require<Texture2D>(path, "a texture");
}

std::shared_ptr<const Font> LoadFont(std::string_view path) {
  if (path.empty()) return nullptr;
  return Require<Font>(path, "a font");
}

std::shared_ptr<Material> LoadMaterial(std::string_view name) {
  if (name.empty()) return nullptr;
  // The empty asset path marks the instance as built-in, and MaterialName then falls back to the
  // shader name, which loads it again.
  if (IsBuiltInMaterial(name)) return std::make_shared<Material>("", std::string(name));
  return Require<Material>(name, "a material (nor a built-in material: \"UI/Default\", \"UI/GuideMask\")");
}

std::string MaterialName(const Material* material) {
  if (!material) return "";
  return material->AssetPath().empty() ? material->Shader() : material->AssetPath();
}

const TypeInfo& Reflect(TypeTag<SpriteAsset>) {
  static const TypeInfo& type = TypeBuilder<SpriteAsset>("engine.ui.SpriteAsset")
                                    .Field("atlas", &SpriteAsset::atlas)
                                    .Field("name", &SpriteAsset::name)
                                    .Field("texture", &SpriteAsset::texture)
                                    .Register();
  return type;
}

}  // namespace engine::ui
