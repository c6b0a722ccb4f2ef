#pragma once
// GameIconSO: icon names to sprites, with a default for names that are not listed. The lookup
// table is built from `items` on the first Find; later edits of `items` are not seen. Main
// thread only.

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

class GameIconSO {
 public:
  struct Item {
    std::string name;
    std::shared_ptr<const engine::ui::Sprite> sprite;
  };

  std::shared_ptr<const engine::ui::Sprite> defaultIcon;
  std::vector<Item> items;

  // A listed name's sprite (null when listed so); otherwise "Icon Missing: " + key at
  // information level and defaultIcon. A later item of the same name wins.
  std::shared_ptr<const engine::ui::Sprite> Find(std::string_view key);

  // From a data object (".asset") {"defaultIcon": sprite, "items": [{"name", "sprite"}]},
  // where a sprite is a name of the sprite table, resolved through SpriteManager (whose errors
  // name a missing one; its slot stays null). Fails naming the asset when the shape is wrong.
  [[nodiscard]] static engine::Outcome<std::shared_ptr<GameIconSO>> FromAsset(const engine::JsonAsset& asset);

 private:
  struct NameHash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  std::optional<std::unordered_map<std::string, std::shared_ptr<const engine::ui::Sprite>, NameHash, std::equal_to<>>> _lut;
};

}  // namespace SO
