#pragma once
// A typed config table: one T per "item" element (at any depth, in document order) of an XML
// text asset in the normal config bundle, kept under the key each row gives. Rows are loaded
// once, by the constructor, and read-only afterwards. Main thread only.
//
// Bad data never stops a load: a row without a key is logged and skipped, a repeated key
// keeps the first row, a malformed number fails its row (which is still stored with the
// fields set before the bad attribute) and the load reports every such row.
//
// The constructor reads the text with the forward scanner and parses a document only when the
// scanner declines it (engine/platform/xml_scanner.h). Rows read before a decline are thrown
// away unlogged, so a row class's hooks may run for rows that are then read again.

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/reflection.h"
#include "engine/platform/short_text.h"
#include "engine/platform/xml_document.h"
#include "engine/platform/xml_scanner.h"
#include "framework/resources/config_item.h"
#include "framework/resources/config_item_map.h"
#include "framework/resources/object_parser.h"

namespace config_file_detail {

// What the rows of one load reported, logged in document order when the load is over.
class RowReport {
 public:
  explicit RowReport(std::string_view filePath) : m_filePath(filePath) {}

  void CountRow() { ++m_rows; }
  void FormatError(std::string_view error) { m_errors += error; }
  void MissingKey();
  // The current row is kept under its key (whether the key repeats is found later).
  void Kept() { m_keptRows.push_back(m_rows); }
  // The `keptIndex`th kept row repeats a key.
  void RepeatedKey(size_t keptIndex, std::string_view key);
  // Logs the rows' problems, then the summary: false after the engine-log line for an empty
  // table or bad rows.
  bool Finish();

 private:
  std::string_view m_filePath;
  size_t m_rows = 0;
  std::string m_errors;
  std::vector<size_t> m_keptRows;
  std::vector<std::pair<size_t, std::string>> m_problems;  // by row
};

// The table's text; null after the bundle-level log lines.
std::shared_ptr<engine::TextAsset> ReadTableText(std::string_view filePath);
// Its document; nullopt after the parse and "Read Cfg Error" log lines.
std::optional<engine::XmlDocument> ParseTable(const std::shared_ptr<engine::TextAsset>& text,
                                              std::string_view filePath);
void LogLoadFailed(std::string_view filePath);

}  // namespace config_file_detail

template <class T>
  requires std::derived_from<T, ConfigItem> && std::default_initializable<T>
class ConfigFile {
 public:
  // Loads the text asset `filePath` of the normal config bundle at once.
  explicit ConfigFile(std::string_view filePath) : m_filePath(filePath) {
    engine::TypeOf<T>();  // registers the row type, so rows can find it by their runtime type
    if (!Load()) config_file_detail::LogLoadFailed(filePath);
  }

  // Adds the rows of one document; true when it had an item and every row parsed cleanly.
  bool InitFile(const engine::XmlDocument& document) {
    config_file_detail::RowReport report(m_filePath);
    std::vector<engine::XmlAttribute> attributes;
    for (const engine::XmlElement& element : document.ElementsByTagName("item"))
      AddRow(m_items, element.View(attributes), report);
    return Finish(m_items, report);
  }

  // Null when absent; no log.
  T* GetItem(std::string_view key) const { return m_items.Find(key); }
  // The live map, not a copy.
  const ConfigItemMap<T>& GetAllItems() const { return m_items; }

  ConfigItemMap<T> m_items;

 private:
  bool Load() {
    std::shared_ptr<engine::TextAsset> text = config_file_detail::ReadTableText(m_filePath);
    if (text) {
      if (std::optional<bool> scanned = ScanRows(text->text())) return *scanned;
    }
    std::optional<engine::XmlDocument> document = config_file_detail::ParseTable(text, m_filePath);
    return document && InitFile(*document);
  }

  // The rows straight from the text; nullopt when the scanner declines it.
  std::optional<bool> ScanRows(std::string_view text) {
    engine::XmlScanner scanner(text);
    ConfigItemMap<T> rows;
    rows.Reserve(text.size() / TYPICAL_ROW_BYTES);
    config_file_detail::RowReport report(m_filePath);
    while (scanner.Next()) {
      engine::XmlElementView element = scanner.Element();
      if (engine::SameText(element.name, "item")) AddRow(rows, element, report);
    }
    if (!scanner.Completed()) return std::nullopt;
    m_items = std::move(rows);
    return Finish(m_items, report);
  }

  static void AddRow(ConfigItemMap<T>& rows, const engine::XmlElementView& element,
                     config_file_detail::RowReport& report) {
    report.CountRow();
    // The row is a T, made here, so its hooks are called without the virtual dispatch.
    T& row = rows.Stage();
    if (!row.T::Parse(element)) report.FormatError(ObjectParser::lastError());
    std::string key = row.T::GetKey();
    if (key.empty()) {
      rows.DropStaged();
      report.MissingKey();
      return;
    }
    rows.KeepStaged(std::move(key));
    report.Kept();
  }

  static bool Finish(ConfigItemMap<T>& rows, config_file_detail::RowReport& report) {
    rows.IndexKept([&](size_t keptIndex, const std::string& key) { report.RepeatedKey(keptIndex, key); });
    return report.Finish();
  }

  // For sizing the rows up front: machine-written tables run to several attributes a row.
  static constexpr size_t TYPICAL_ROW_BYTES = 64;

  std::string m_filePath;
};
