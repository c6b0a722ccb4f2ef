#pragma once
// A typed config table: one T per "item" element (at any depth, in document order) of an XML
// text asset in the normal config bundle, kept under the key each row gives. Rows are loaded
// once, by the constructor, and read-only afterwards. Main thread only.
//
// Bad data never stops a load: a row without a key is logged and skipped, a repeated key
// keeps the first row, a malformed number fails its row (which is still stored with the
// fields set before the bad attribute) and the load reports every such row.

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/platform/xml_document.h"
#include "framework/resources/config_item.h"
#include "framework/resources/object_parser.h"

// Rows by key, iterated in the order of their first appearance.
template <class T>
class ConfigItemMap {
 public:
  struct Entry {
    std::string key;
    std::unique_ptr<T> item;
  };

  T* Find(std::string_view key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : m_entries[it->second].item.get();
  }
  bool Contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }
  // False (and `item` dropped) when the key is taken.
  bool Add(std::string key, std::unique_ptr<T> item) {
    auto [it, added] = m_index.try_emplace(key, m_entries.size());
    if (added) m_entries.push_back({std::move(key), std::move(item)});
    return added;
  }
  void Reserve(size_t count) {
    m_entries.reserve(count);
    m_index.reserve(count);
  }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

 private:
  struct KeyHash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  std::vector<Entry> m_entries;
  std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_index;
};

namespace config_file_detail {
// The document of a table asset; nullopt after the bundle-level and "Read Cfg Error" logs.
std::optional<engine::XmlDocument> ReadTable(std::string_view filePath);
void LogLoadFailed(std::string_view filePath);
void LogDuplicateKey(std::string_view key);
void LogMissingKey(std::string_view filePath, size_t row);
// The summary of InitFile: false after the engine-log line for an empty table or bad rows.
bool Finish(size_t count, const std::string& errors);
}  // namespace config_file_detail

template <class T>
  requires std::derived_from<T, ConfigItem> && std::default_initializable<T>
class ConfigFile {
 public:
  // Loads the text asset `filePath` of the normal config bundle at once.
  explicit ConfigFile(std::string_view filePath) : m_filePath(filePath) {
    engine::TypeOf<T>();  // registers the row type, so rows can find it by their runtime type
    std::optional<engine::XmlDocument> document = config_file_detail::ReadTable(filePath);
    if (!document || !InitFile(*document)) config_file_detail::LogLoadFailed(filePath);
  }

  // Adds the rows of one document; true when it had an item and every row parsed cleanly.
  bool InitFile(const engine::XmlDocument& document) {
    std::vector<engine::XmlElement> elements = document.ElementsByTagName("item");
    m_items.Reserve(m_items.size() + elements.size());
    std::string errors;
    for (size_t i = 0; i < elements.size(); ++i) {
      auto item = std::make_unique<T>();
      if (!item->Parse(elements[i])) errors += ObjectParser::lastError();
      std::string key = item->GetKey();
      if (key.empty()) {
        config_file_detail::LogMissingKey(m_filePath, i + 1);
        continue;
      }
      if (!m_items.Add(key, std::move(item))) config_file_detail::LogDuplicateKey(key);
    }
    return config_file_detail::Finish(elements.size(), errors);
  }

  // Null when absent; no log.
  T* GetItem(std::string_view key) const { return m_items.Find(key); }
  // The live map, not a copy.
  const ConfigItemMap<T>& GetAllItems() const { return m_items; }

  ConfigItemMap<T> m_items;

 private:
  std::string m_filePath;
};
