#pragma once
// How engine code finds an asset it knows only by path: object templates naming a sprite
// atlas, a texture or a font. Searched in order: bundles mounted here (newest first), the
// host's finder (the framework routes paths to its bundle manager), then the built-in
// resources folder. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/assets/asset_bundle.h"
#include "engine/platform/outcome.h"

namespace engine {

class AssetLookup {
 public:
  // Null when the finder has no such asset. Replaces any earlier finder; an empty one removes it.
  using Finder = std::function<std::shared_ptr<Asset>(std::string_view path)>;
  static void SetFinder(Finder finder);
  // The bundle is kept alive while mounted.
  static void Mount(std::shared_ptr<AssetBundle> bundle);
  static void Unmount(const AssetBundle& bundle);
  // Forgets the finder and every mounted bundle.
  static void Reset();

  // The asset at `path`; the error names the path ("no asset 'Assets/UI/Coin.png'").
  [[nodiscard]] static Outcome<std::shared_ptr<Asset>> Find(std::string_view path);
  // As Find, and the asset must be a T; `kind` names T in the error ("is not a font").
  template <class T>
  [[nodiscard]] static Outcome<std::shared_ptr<T>> Find(std::string_view path, std::string_view kind) {
    Outcome<std::shared_ptr<Asset>> found = Find(path);
    if (!found) return Failure{found.Error()};
    auto typed = std::dynamic_pointer_cast<T>(*found);
    if (!typed) return Failure{"asset '" + std::string(path) + "' is not " + std::string(kind)};
    return typed;
  }
};

}  // namespace engine
