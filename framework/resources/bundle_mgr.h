#pragma once
// Asset bundles from three folders in a fixed order of precedence, and assets out of them by
// uri ("GUI/LoadPanel.prefab": the first path component, lower-cased, + ".bundle" names the
// bundle; inside it the asset is "Assets/AssetsPackage/" + uri). Bundles and assets are
// loaded once and cached for the life of the process. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/asset.h"
#include "engine/assets/asset_bundle.h"

class BundleMgr {
 public:
  // What GetAssetType reports; AssetBundle for every uri the suffix table does not name.
  enum class AssetType { GameObject, AudioClip, SpriteAtlas, Material, AnimationClip, ScriptableObject, TextAsset,
                         Texture2D, Font, AssetBundle };

  static constexpr std::string_view NORMAL_CFG_BUNDLE = "normalcfg.bundle";
  static constexpr std::string_view ASSET_ROOT = "Assets/AssetsPackage/";

  // Created on first use, never destroyed; it becomes the engine's asset finder (AssetLookup),
  // so object templates naming "Assets/AssetsPackage/..." paths or uris load from these bundles.
  static BundleMgr& instance();

  // The folders, each ending with '/', read from engine::DataPaths::Current() on every call:
  // hot-update bundles first, then "ext", then the packaged ones.
  static std::string updatePath();
  static std::string extPath();
  static std::string internalPath();

  // m_normalCfgBundle = LoadAssetBundle("normalcfg.bundle").
  void PreloadAssetBundles();
  // The cached bundle, or the first folder that has the file; null when it cannot be loaded
  // (not cached, so the next call tries again).
  std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& abName);
  // The cached asset, or loaded from its bundle; a file in the update folder named like the
  // uri's file name is used as that asset's own bundle. Null, without a log, when missing.
  std::shared_ptr<engine::Asset> LoadAsset(std::string_view uri);
  // Case-sensitive suffix table; ".tff" (not ".ttf") is a font.
  static AssetType GetAssetType(std::string_view uri);

  std::shared_ptr<engine::AssetBundle> m_normalCfgBundle;

  struct StringHash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  template <class V>
  using NameMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

  // Entries are never removed.
  NameMap<std::shared_ptr<engine::AssetBundle>> m_bundles;
  NameMap<std::shared_ptr<engine::Asset>> m_assets;
};

// Lower-cases A-Z only: bundle names never depend on the process locale.
std::string AsciiLower(std::string_view text);
