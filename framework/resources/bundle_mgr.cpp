/*
 * Turns an asset uri into a loaded engine asset. LoadAsset picks a bundle name from the uri,
 * LoadAssetBundle finds that file in the update, ext or packaged folder, and the asset is then
 * taken out of the bundle by its full path. Both steps look in their own map first and store only
 * successes, so a hit never touches the disk. The engine's lookup enters through the finder that
 * instance() installs.
 */
#include "framework/resources/bundle_mgr.h"

#include <filesystem>
#include <system_error>

#include "engine/assets/asset_lookup.h"
#include "engine/platform/data_paths.h"
#include "framework/core/game_logger.h"

namespace {

// The error_code overload turns a failed query, such as a missing folder, into false instead of an
// exception.
bool IsFile(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// The size test must come first: with a shorter text the subtraction would wrap and substr would
// throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

BundleMgr& BundleMgr::instance() {
  static BundleMgr* s_instance = [] {
    auto* manager = new BundleMgr();
    // Templates name assets by full asset path; the bundles are asked by uri.
    engine::AssetLookup::SetFinder([manager](std::string_view path) {
      // "Assets/AssetsPackage/GUI/a.png" becomes "GUI/a.png"; a path without the root is passed on
      // as it is.
      if (path.starts_with(ASSET_ROOT)) path.remove_prefix(ASSET_ROOT.size());
      return manager->LoadAsset(path);
    });
    return manager;
  }();
  return *s_instance;
}

std::string BundleMgr::updatePath() { return engine::DataPaths::Current().writable.string() + "/update/"; }
std::string BundleMgr::extPath() { return engine::DataPaths::Current().writable.string() + "/ext/"; }
std::string BundleMgr::internalPath() { return engine::DataPaths::Current().packaged.string() + "/res/"; }

void BundleMgr::PreloadAssetBundles() { m_normalCfgBundle = LoadAssetBundle(std::string(NORMAL_CFG_BUNDLE)); }

std::shared_ptr<engine::AssetBundle> BundleMgr::LoadAssetBundle(const std::string& abName) {
  if (auto it = m_bundles.find(abName); it != m_bundles.end()) return it->second;
  // The existence tests join with a second '/' after the folder's own; the file system
  // ignores the doubled separator.
  std::string folder = updatePath();
  if (!IsFile(folder + "/" + abName)) {
    folder = extPath();
    // The packaged folder is the fallback and is not tested here; the check on the joined path
    // below decides whether the file exists.
    if (!IsFile(folder + "/" + abName)) folder = internalPath();
  }
  std::string file = folder + abName;
  // A packaged bundle that is simply absent is an expected miss; a present but unreadable
  // one is reported by the engine with its reason.
  if (!IsFile(file)) return nullptr;
  std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(file);
  if (!bundle) return nullptr;
  m_bundles.emplace(abName, bundle);
  GameLogger::Log("LoadAssetBundle Ok, abName: " + abName);
  return bundle;
}

std::shared_ptr<engine::Asset> BundleMgr::LoadAsset(std::string_view uri) {
  if (auto it = m_assets.find(uri); it != m_assets.end()) return it->second;
  size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return nullptr;
  std::string fileName(uri.substr(uri.find_last_of('/') + 1));
  // For "GUI/Sub/Deep.bytes" the update folder is searched for "Deep.bytes", case kept; without it
  // the name is "gui.bundle", from the first component only.
  std::string abName = IsFile(updatePath() + "/" + fileName) ? fileName : AsciiLower(uri.substr(0, slash)) + ".bundle";
  std::shared_ptr<engine::AssetBundle> bundle = LoadAssetBundle(abName);
  if (!bundle) return nullptr;
  std::string assetName = std::string(ASSET_ROOT) + std::string(uri);
  if (!bundle->Contains(assetName)) return nullptr;
  std::shared_ptr<engine::Asset> asset = bundle->LoadAsset(assetName);
  if (asset) m_assets.emplace(std::string(uri), asset);
  return asset;
}

BundleMgr::AssetType BundleMgr::GetAssetType(std::string_view uri) {
  // No suffix here is the ending of another, so the order of the entries does not affect the
  // result.
  static constexpr std::pair<std::string_view, AssetType> SUFFIXES[] = {
      {".prefab", AssetType::GameObject},     {".ogg", AssetType::AudioClip},
      {".wav", AssetType::AudioClip},         {".spriteatlas", AssetType::SpriteAtlas},
      {".mat", AssetType::Material},          {".anim", AssetType::AnimationClip},
      {".asset", AssetType::ScriptableObject}, {".json", AssetType::TextAsset},
      {".png", AssetType::Texture2D},         {".tff", AssetType::Font},
  };
  for (const auto& [suffix, type] : SUFFIXES)
    if (EndsWith(uri, suffix)) return type;
  return AssetType::AssetBundle;
}
