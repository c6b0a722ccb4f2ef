#pragma once
// Sprites by name: the table "sprite2atlas.bytes" maps each sprite name to the catalogue id of
// the atlas that holds it. Each atlas entry becomes one shared Sprite, made on first request
// and handed out to every later caller. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/asset.h"
#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "framework/resources/config_file.h"
#include "framework/resources/config_item.h"

class SpriteCfgItem : public ConfigItem {
 public:
  std::string name;  // also the sprite's name inside its atlas
  int32_t resId = 0;  // catalogue id of the atlas

  std::string GetKey() const override { return name; }
};

const engine::TypeInfo& Reflect(engine::TypeTag<SpriteCfgItem>);

class SpriteCfg {
 public:
  static constexpr std::string_view TABLE = "sprite2atlas.bytes";

  // Loads (or reloads) the table.
  void Init();
  // Null when absent or before Init; no log.
  SpriteCfgItem* GetCfg(std::string_view name) const;

  std::unique_ptr<ConfigFile<SpriteCfgItem>> m_cfg;
};

class SpriteManager {
 public:
  // Created on first use, never destroyed.
  static SpriteManager& instance();

  void Init();

  // Null after an error naming the sprite when the table, the atlas or its texture lacks it.
  std::shared_ptr<const engine::ui::Sprite> GetSprite(std::string_view spriteName);
  // The image's sprite becomes GetSprite's answer, null included.
  void SetSprite(engine::ui::Image& image, std::string_view spriteName);
  // The same on the button's target image; an error and nothing else when it has none.
  void SetSprite(engine::ui::Button& button, std::string_view spriteName);
  // The raw image gets a new RGBA32 texture holding a copy of the sprite's pixels (its rect
  // truncated toward zero). A rect under one pixel or reaching outside the atlas texture is
  // refused with an error, the raw image left as it was.
  void SetSprite(engine::ui::RawImage& rawImage, std::string_view spriteName);

  SpriteCfg m_cfg;

 private:
  struct AtlasSprites {
    std::shared_ptr<const engine::SpriteAtlas> atlas;  // keeps the key's address valid
    std::shared_ptr<const engine::Texture2D> texture;
    std::unordered_map<std::string, std::shared_ptr<const engine::ui::Sprite>> sprites;
  };
  std::unordered_map<const engine::SpriteAtlas*, AtlasSprites> m_atlases;
};
