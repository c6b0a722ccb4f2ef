#pragma once
// An asset bundle: a zip archive whose entry names are asset paths
// ("Assets/AssetsPackage/GUI/LoadPanel.prefab"). Assets load by full path, by file name
// ("LoadPanel.prefab") or by short name without extension ("LoadPanel"); each is decoded once
// and kept for the life of the bundle. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/platform/zip_reader.h"

namespace engine {

class AssetBundle : public Object {
 public:
  // Null (with the reason in the engine log) for a missing, truncated or non-zip file.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path);
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes, std::string label);

  // Null (with the reason in the engine log) when no entry matches or it does not decode.
  std::shared_ptr<Asset> LoadAsset(std::string_view name);
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name) {
    return std::dynamic_pointer_cast<T>(LoadAsset(name));
  }
  bool Contains(std::string_view name) const;
  // Full asset paths, in archive order (directories left out).
  std::vector<std::string> GetAllAssetNames() const;

 private:
  AssetBundle(std::string label, ZipReader reader);
  // The archive index for a full path, file name or short name; -1 when none matches.
  long Resolve(std::string_view name) const;

  ZipReader m_reader;
  std::unordered_map<std::string, size_t> m_byPath, m_byFileName, m_byShortName;
  std::unordered_map<size_t, std::shared_ptr<Asset>> m_loaded;
};

}  // namespace engine
