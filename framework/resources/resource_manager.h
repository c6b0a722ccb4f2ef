#pragma once
// The resource catalogue: integer ids for asset uris, from the config table "resources", and
// loading or cloning assets by id or uri through BundleMgr. The game script calls Init once
// before using ids. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "engine/assets/asset.h"
#include "engine/core/scene_object.h"
#include "framework/resources/config_file.h"
#include "framework/resources/resource_config_item.h"

class ResourceManager {
 public:
  // Created on first use, never destroyed.
  static ResourceManager& instance();

  // Loads "resources" and indexes its rows by editorPath (the first row of a path wins).
  void Init();

  // Null with "getResourceItem error, not contain id: " + id when absent.
  ResourceConfigItem* GetResourceItem(int32_t resID);
  // Null when absent; no log.
  ResourceConfigItem* GetResourceItem(std::string_view uri);
  // The empty text when the id is absent (after GetResourceItem's log).
  std::string Id2Uri(int32_t id);
  // -1 when the uri is not catalogued.
  int32_t Uri2Id(std::string_view uri);

  // Scene objects come back as a new clone of the template at the root of the active scene
  // (the caller destroys it); every other kind as the shared cached asset.
  template <class T>
  using Instance = std::conditional_t<std::is_same_v<T, engine::SceneObject>, engine::SceneObject*, std::shared_ptr<T>>;

  // Null with "Instantiate Error, uri:" + uri when the asset cannot be loaded (or cloned);
  // null without a log when it is not a T.
  template <class T>
  Instance<T> Instantiate(std::string_view uri) {
    if constexpr (std::is_same_v<T, engine::SceneObject>) {
      return Clone(uri);
    } else {
      static_assert(std::is_base_of_v<engine::Asset, T>, "Instantiate<T> needs an asset kind or engine::SceneObject");
      return std::dynamic_pointer_cast<T>(LoadOrLog(uri));
    }
  }
  template <class T>
  Instance<T> Instantiate(int32_t id) {
    return Instantiate<T>(Id2Uri(id));
  }
  engine::SceneObject* InstantiateSceneObject(int32_t id) { return Instantiate<engine::SceneObject>(id); }

  // Nothing is released: bundles and assets stay cached. The id forms look the id up (and
  // log an absent one).
  void FreeResource(std::string_view uri, bool unloadAllLoadedObjects = false);
  void FreeResource(int32_t resourceID, bool unloadAllLoadedObjects = false);

  // Null until Init.
  std::unique_ptr<ConfigFile<ResourceConfigItem>> m_resourceConfigFile;
  std::unordered_map<std::string, ResourceConfigItem*> m_urlDic;

 private:
  std::shared_ptr<engine::Asset> LoadOrLog(std::string_view uri);
  engine::SceneObject* Clone(std::string_view uri);
};
