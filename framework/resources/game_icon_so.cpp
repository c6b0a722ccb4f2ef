/*
 * Turns a JSON document into an icon table and answers name lookups from it. Parse checks the
 * shape, resolves sprite names through SpriteManager and fills the public fields; Find later
 * copies the items into a hash table on its first call and reads only that. RegisterAssetType
 * connects Parse to the engine's decoding of data objects.
 */
#include "framework/resources/game_icon_so.h"

#include "framework/core/game_logger.h"
#include "framework/resources/sprite_manager.h"

namespace SO {

std::shared_ptr<const engine::ui::Sprite> GameIconSO::Find(std::string_view key) {
  // An engaged but empty table counts as built, so an asset without items does not rebuild it on
  // each call.
  if (!_lut) {
    _lut.emplace();
    for (const Item& item : items) (*_lut)[item.name] = item.sprite;
  }
  // The transparent hash lets a string_view be looked up without making a string. A listed null
  // sprite is a hit: it is returned without the log line or the default.
  if (auto it = _lut->find(key); it != _lut->end()) return it->second;
  GameLogger::Log("Icon Missing: " + std::string(key));
  return defaultIcon;
}

engine::Outcome<std::shared_ptr<GameIconSO>> GameIconSO::Parse(const std::string& path, const nlohmann::json& document) {
  // Gives a pointer into the document, valid only while that lives, or null for both an absent
  // member and one that is not text.
  auto text = [](const nlohmann::json& object, const char* key) -> const std::string* {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  auto sprite = [](const std::string* name) {
    return name && !name->empty() ? SpriteManager::instance().GetSprite(*name) : nullptr;
  };
  if (!document.is_object()) return engine::Fail(path + ": an icon table needs an object");
  auto icons = std::make_shared<GameIconSO>(path);
  // Presence is tested apart from type, so a "defaultIcon" of 3 or null fails, while an item's
  // unusable "sprite" below just leaves a null slot.
  if (document.contains("defaultIcon")) {
    if (!text(document, "defaultIcon")) return engine::Fail(path + ": \"defaultIcon\" must be a sprite name");
    icons->defaultIcon = sprite(text(document, "defaultIcon"));
  }
  auto items = document.find("items");
  if (items == document.end()) return icons;
  if (!items->is_array()) return engine::Fail(path + ": \"items\" must be an array");
  for (size_t i = 0; i < items->size(); ++i) {
    const nlohmann::json& entry = (*items)[i];
    const std::string* name = entry.is_object() ? text(entry, "name") : nullptr;
    if (!name) return engine::Fail(path + ": items[" + std::to_string(i) + "] needs a \"name\"");
    icons->items.push_back({*name, sprite(text(entry, "sprite"))});
  }
  return icons;
}

void GameIconSO::RegisterAssetType() {
  // The decoder deals in the base Asset, so the result is unwrapped and rewrapped: an Outcome of
  // the derived pointer is another type.
  engine::RegisterDataObjectType(std::string(TYPE), [](const std::string& path, const nlohmann::json& document)
                                                        -> engine::Outcome<std::shared_ptr<engine::Asset>> {
    auto icons = Parse(path, document);
    if (!icons) return engine::Fail(icons.Error());
    return std::shared_ptr<engine::Asset>(std::move(icons).Value());
  });
}

}  // namespace SO
