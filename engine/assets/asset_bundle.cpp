/*
 * Serves assets out of a zip archive by name. Opening a bundle indexes its entries under three
 * spellings of their name; loading resolves a name to an entry index, reads and decodes that
 * entry, and caches the result by index. Failures to open, find, read or decode are logged and
 * returned as null rather than thrown.
 */
#include "engine/assets/asset_bundle.h"

#include "engine/log/log.h"

namespace engine {

// "GUI/Panel.prefab" can be found by that path, as "Panel.prefab" or as "Panel". Only the last
// extension is cut, so "a.b.png" shortens to "a.b". Directories and symlinks are left out and
// can't be loaded.
AssetBundle::AssetBundle(std::string label, ZipReader reader) : Object(std::move(label)), m_reader(std::move(reader)) {
  for (const ZipEntry& entry : m_reader.Entries()) {
    if (entry.isDirectory || entry.isSymlink) continue;
    std::string fileName = entry.name.substr(entry.name.find_last_of('/') + 1);
    size_t dot = fileName.find_last_of('.');
    // The first entry of a name wins, so lookups are stable across loads.
    m_byPath.emplace(entry.name, entry.index);
    m_byFileName.emplace(fileName, entry.index);
    m_byShortName.emplace(dot == std::string::npos ? fileName : fileName.substr(0, dot), entry.index);
  }
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path) {
  auto reader = ZipReader::OpenFile(path);
  if (!reader) {
    Log::Error("cannot load asset bundle " + path.string() + ": " + reader.Error());
    return nullptr;
  }
  return std::shared_ptr<AssetBundle>(new AssetBundle(path.filename().string(), std::move(reader).Value()));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string label) {
  // The label is passed without a move because the error message and the bundle's name still need
  // it.
  auto reader = ZipReader::OpenBytes(std::move(bytes), label);
  if (!reader) {
    Log::Error("cannot load asset bundle " + label + ": " + reader.Error());
    return nullptr;
  }
  return std::shared_ptr<AssetBundle>(new AssetBundle(std::move(label), std::move(reader).Value()));
}

// Tries the full path, then the file name, then the short name, so a more exact match wins over a
// looser one. Returns -1 when none matches.
long AssetBundle::Resolve(std::string_view name) const {
  std::string key(name);
  for (const auto* index : {&m_byPath, &m_byFileName, &m_byShortName})
    if (auto it = index->find(key); it != index->end()) return static_cast<long>(it->second);
  return -1;
}

bool AssetBundle::Contains(std::string_view name) const { return Resolve(name) >= 0; }

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name) {
  long found = Resolve(name);
  if (found < 0) {
    Log::Error("asset " + std::string(name) + " is not in bundle " + Name());
    return nullptr;
  }
  size_t index = static_cast<size_t>(found);
  // Because the cache is keyed by entry index, every spelling of a name yields the same shared
  // object.
  if (auto it = m_loaded.find(index); it != m_loaded.end()) return it->second;
  const ZipEntry& entry = m_reader.Entries()[index];
  auto bytes = m_reader.ReadAt(index);
  if (!bytes) {
    Log::Error("cannot read " + entry.name + " from bundle " + Name() + ": " + bytes.Error());
    return nullptr;
  }
  auto asset = DecodeAsset(entry.name, std::move(bytes).Value());
  if (!asset) {
    Log::Error("cannot load " + entry.name + " from bundle " + Name() + ": " + asset.Error());
    return nullptr;
  }
  // Only successes are cached, so a failed load is tried again on the next call.
  m_loaded.emplace(index, *asset);
  return *asset;
}

// Lists full paths in archive order, including entries whose file name or short name resolves to
// an earlier one.
std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const ZipEntry& entry : m_reader.Entries())
    if (!entry.isDirectory && !entry.isSymlink) names.push_back(entry.name);
  return names;
}

}  // namespace engine
