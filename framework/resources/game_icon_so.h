#pragma once
// GameIconSO: icon names to sprites, with a default for names that are not listed: the data
// object (".asset") of the type "SO.GameIconSO". The lookup table is built from `items` on the
// first Find; later edits of `items` are not seen. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/platform/outcome.h"
#include "engine/ui/sprite.h"

namespace SO {

class GameIconSO : public engine::Asset {
 public:
  static constexpr std::string_view TYPE = "SO.GameIconSO";

  explicit GameIconSO(std::string path = {}) : engine::Asset(engine::AssetKind::DataObject, std::move(path)) {}

  struct Item {
    std::string name;
    std::shared_ptr<const engine::ui::Sprite> sprite;
  };

  std::shared_ptr<const engine::ui::Sprite> defaultIcon;
  std::vector<Item> items;

  // A listed name's sprite (null when listed so); otherwise "Icon Missing: " + key at
  // information level and defaultIcon. A later item of the same name wins.
  std::shared_ptr<const engine::ui::Sprite> Find(std::string_view key);

  // From a data object {"type": "SO.GameIconSO", "defaultIcon": sprite, "items": [{"name",
  // "sprite"}]}, where a sprite is a name of the sprite table, resolved through SpriteManager
  // when the asset loads (whose errors name a missing one; its slot stays null). Fails naming
  // the asset when the shape is wrong.
  [[nodiscard]] static engine::Outcome<std::shared_ptr<GameIconSO>> Parse(const std::string& path, const nlohmann::json& document);
  [[nodiscard]] static engine::Outcome<std::shared_ptr<GameIconSO>> FromAsset(const engine::JsonAsset& asset) {
    return Parse(asset.AssetPath(), asset.Document());
  }
  // Makes bundles decode documents of TYPE as GameIconSO.
  static void RegisterAssetType();

 private:
  struct NameHash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  std::optional<std::unordered_map<std::string, std::shared_ptr<const engine::ui::Sprite>, NameHash, std::equal_to<>>> _lut;
};

}  // namespace SO
