#pragma once
// Sprite: a named rectangle of a texture (an atlas entry), with its pivot and the borders a
// sliced image keeps at their size. Shared by value through shared_ptr; the texture lives as
// long as a sprite uses it.

#include <memory>
#include <string>

#include "engine/assets/asset.h"

namespace engine::ui {

struct Sprite {
  std::shared_ptr<const Texture2D> texture;
  SpriteInfo info;  // rect in texture pixels, y from the top
  float pixelsPerUnit = 100;
  std::string atlasPath;  // the sprite atlas asset it was cut from; empty for a whole texture

  Vector2 Size() const { return {info.width, info.height}; }
  bool HasBorder() const { return info.border.x > 0 || info.border.y > 0 || info.border.z > 0 || info.border.w > 0; }
  // The whole texture as one sprite.
  static std::shared_ptr<const Sprite> FromTexture(std::shared_ptr<const Texture2D> texture);
};

}  // namespace engine::ui
