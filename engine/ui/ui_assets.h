#pragma once
// Assets that UI components name in object templates, resolved through AssetLookup when a
// template is instantiated: a sprite (an atlas and a sprite name, or a whole texture), a raw
// image's texture, a label's font, and a graphic's material (a built-in one by name, or a
// material asset by path). Each resolver throws std::runtime_error naming what is missing;
// the reflection layer turns that into the field's error. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/core/reflection.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

// {"atlas": path, "name": sprite} or {"texture": path}; all empty for no sprite.
struct SpriteAsset {
  std::string atlas;
  std::string name;
  std::string texture;
};

// Null for an all-empty reference.
std::shared_ptr<const Sprite> LoadSprite(const SpriteAsset& reference);
// What a template saves for `sprite`: empty for none, or for a texture made at run time.
SpriteAsset SpriteAssetOf(const Sprite* sprite);

// Null for an empty path.
std::shared_ptr<const Texture2D> LoadTexture(std::string_view path);
std::shared_ptr<const Font> LoadFont(std::string_view path);

// "UI/Default" and "UI/GuideMask" make a fresh instance for the graphic (its properties are its
// own); any other name is a material asset path, shared by every graphic naming it. Null for "".
std::shared_ptr<Material> LoadMaterial(std::string_view name);
std::string MaterialName(const Material* material);

const TypeInfo& Reflect(TypeTag<SpriteAsset>);

}  // namespace engine::ui
