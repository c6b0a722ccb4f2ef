/*
 * Holds one process-wide list of mounted bundles and one optional finder, and turns a path into an
 * asset by asking each source in turn. A source that yields null does not end the search, so an
 * entry that fails to decode in one bundle can still be found in an older bundle, through the
 * finder or in the resources folder.
 */
#include "engine/assets/asset_lookup.h"

#include <algorithm>
#include <vector>

#include "engine/assets/resources.h"

namespace engine {
namespace {

struct LookupState {
  AssetLookup::Finder finder;
  std::vector<std::shared_ptr<AssetBundle>> bundles;
};

LookupState& State() {
  // Allocated once and never deleted, so it stays usable while other static objects are being
  // destroyed.
  static LookupState* state = new LookupState();
  return *state;
}

}  // namespace

void AssetLookup::SetFinder(Finder finder) { State().finder = std::move(finder); }

void AssetLookup::Mount(std::shared_ptr<AssetBundle> bundle) {
  if (bundle) State().bundles.push_back(std::move(bundle));
}

// Compares by address and removes every match, so a bundle mounted twice goes completely.
void AssetLookup::Unmount(const AssetBundle& bundle) {
  auto& bundles = State().bundles;
  bundles.erase(std::remove_if(bundles.begin(), bundles.end(), [&](const auto& b) { return b.get() == &bundle; }),
                bundles.end());
}

void AssetLookup::Reset() {
  State().finder = nullptr;
  State().bundles.clear();
}

Outcome<std::shared_ptr<Asset>> AssetLookup::Find(std::string_view path) {
  LookupState& state = State();
  for (auto it = state.bundles.rbegin(); it != state.bundles.rend(); ++it)
    if ((*it)->Contains(path))
      if (std::shared_ptr<Asset> asset = (*it)->LoadAsset(path)) return asset;
  if (state.finder)
    if (std::shared_ptr<Asset> asset = state.finder(path)) return asset;
  if (!Resources::Folder().empty() && Resources::Contains(path))
    if (std::shared_ptr<Asset> asset = Resources::Load(path)) return asset;
  return Failure{"no asset '" + std::string(path) + "'"};
}

}  // namespace engine
