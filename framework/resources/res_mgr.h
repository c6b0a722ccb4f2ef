#pragma once
// Typed access to cached assets by uri, as a component singleton. Templates come back as the
// shared template asset (engine::TemplateAsset), never a copy: clone them with Instantiate.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/assets/asset.h"
#include "framework/core/game_logger.h"
#include "framework/core/scene_singleton.h"
#include "framework/resources/bundle_mgr.h"

class ResMgr : public SceneSingleton<ResMgr> {
 public:
  // The loaded asset as T; null with "Instantiate Error, uri:" + uri when it cannot be
  // loaded, null without a log when it is another kind.
  template <class T>
  std::shared_ptr<T> GetAssetCache(std::string_view uri) {
    static_assert(std::is_base_of_v<engine::Asset, T>, "GetAssetCache<T> needs an asset kind");
    std::shared_ptr<engine::Asset> asset = BundleMgr::instance().LoadAsset(uri);
    if (!asset) {
      GameLogger::LogError("Instantiate Error, uri:" + std::string(uri));
      return nullptr;
    }
    return std::dynamic_pointer_cast<T>(asset);
  }

  // Kept for scripts written against the local-player cache, which this client does not have.
  template <class T>
  std::shared_ptr<T> GetLocalPlayerAssetCache(std::string_view /*name*/) {
    return nullptr;
  }
};
