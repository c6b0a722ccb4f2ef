#include "framework/resources/game_icon_so.h"

#include "framework/core/game_logger.h"

namespace SO {

std::shared_ptr<const engine::ui::Sprite> GameIconSO::Find(std::string_view key) {
  if (!_lut) {
    _lut.emplace();
    for (const Item& item : items) (*_lut)[item.name] = item.sprite;
  }
  if (auto it = _lut->find(key); it != _lut->end()) return it->second;
  GameLogger::Log("Icon Missing: " + std::string(key));
  return defaultIcon;
}

}  // namespace SO
