// Loads arbitrary bytes as an icon table data object (tables arrive in downloaded bundles),
// then looks up every listed name and one that is not listed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/log/log.h"
#include "framework/resources/game_icon_so.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (engine::Log::SetTerminalOutput(false), SO::GameIconSO::RegisterAssetType(), true);
  (void)ready;
  auto asset = engine::DecodeAsset("Assets/AssetsPackage/GUI/Icons/Fuzz.asset", std::vector<uint8_t>(data, data + size));
  if (!asset) return 0;
  if (auto icons = std::dynamic_pointer_cast<SO::GameIconSO>(*asset)) {
    for (const SO::GameIconSO::Item& item : icons->items) (void)icons->Find(item.name);
    (void)icons->Find("not listed");
  }
  return 0;
}
