/*
 * Turns catalogue ids into uris and back, and passes uris to BundleMgr to get assets. Init loads
 * the table and builds a second index by path whose values point at the table's own rows, so the
 * two must be rebuilt together. Loading by id goes through Id2Uri first; an absent id becomes an
 * empty uri that still travels on to the load.
 */
#include "framework/resources/resource_manager.h"

#include "engine/core/object_template.h"
#include "framework/core/game_logger.h"
#include "framework/resources/bundle_mgr.h"

ResourceManager& ResourceManager::instance() {
  static ResourceManager* s_instance = new ResourceManager();
  return *s_instance;
}

void ResourceManager::Init() {
  // A second Init replaces the table, so the index must not keep rows of the old one.
  m_urlDic.clear();
  m_resourceConfigFile = std::make_unique<ConfigFile<ResourceConfigItem>>("resources");
  for (const auto& entry : m_resourceConfigFile->GetAllItems()) {
    ResourceConfigItem* row = entry.item;
    // emplace leaves an existing key alone: if ids 2 and 3 share a path, the path keeps leading to
    // row 2, and row 3 is logged and found by id only.
    if (!m_urlDic.emplace(row->editorPath, row).second) GameLogger::Log("name not be same, " + row->editorPath);
  }
}

ResourceConfigItem* ResourceManager::GetResourceItem(int32_t resID) {
  // The table is keyed by text, so the id is looked up in decimal, the form GetKey gives. Before
  // Init there is no table and every id counts as absent.
  ResourceConfigItem* row = m_resourceConfigFile ? m_resourceConfigFile->GetItem(std::to_string(resID)) : nullptr;
  if (row == nullptr) GameLogger::LogError("getResourceItem error, not contain id: " + std::to_string(resID));
  return row;
}

ResourceConfigItem* ResourceManager::GetResourceItem(std::string_view uri) {
  auto it = m_urlDic.find(std::string(uri));
  return it == m_urlDic.end() ? nullptr : it->second;
}

std::string ResourceManager::Id2Uri(int32_t id) {
  ResourceConfigItem* row = GetResourceItem(id);
  return row ? row->editorPath : std::string();
}

int32_t ResourceManager::Uri2Id(std::string_view uri) {
  ResourceConfigItem* row = GetResourceItem(uri);
  return row ? row->id : -1;
}

void ResourceManager::FreeResource(std::string_view /*uri*/, bool /*unloadAllLoadedObjects*/) {}

void ResourceManager::FreeResource(int32_t resourceID, bool /*unloadAllLoadedObjects*/) { (void)GetResourceItem(resourceID); }

std::shared_ptr<engine::Asset> ResourceManager::LoadOrLog(std::string_view uri) {
  std::shared_ptr<engine::Asset> asset = BundleMgr::instance().LoadAsset(uri);
  if (!asset) GameLogger::LogError("Instantiate Error, uri:" + std::string(uri));
  return asset;
}

engine::SceneObject* ResourceManager::Clone(std::string_view uri) {
  std::shared_ptr<engine::Asset> asset = LoadOrLog(uri);
  if (!asset) return nullptr;
  // The local shared pointer keeps the template's asset alive until the clone is made.
  auto* objectTemplate = dynamic_cast<engine::TemplateAsset*>(asset.get());
  if (objectTemplate == nullptr) return nullptr;
  engine::Outcome<engine::SceneObject*> clone = engine::Instantiate(objectTemplate->Template(), nullptr);
  if (!clone) {
    GameLogger::LogError("Instantiate Error, uri:" + std::string(uri) + ", " + clone.Error());
    return nullptr;
  }
  return *clone;
}
