/*
 * Holds the parts of a table load that do not depend on the row type: fetching and parsing the
 * text, and reporting on the rows. A RowReport collects problems while rows are read and indexed,
 * and Finish logs them and gives the verdict.
 */
#include "framework/resources/config_file.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/platform/format.h"
#include "framework/core/game_logger.h"
#include "framework/resources/xml_util.h"

namespace config_file_detail {

void RowReport::MissingKey() {
  m_problems.emplace_back(m_rows, engine::Format("cfg item has no key, skipped,file:{0},row:{1}", m_filePath, m_rows));
}

void RowReport::RepeatedKey(size_t keptIndex, std::string_view key) {
  m_problems.emplace_back(m_keptRows[keptIndex], engine::Format("cfg has contains the same key,key:{0}", key));
}

bool RowReport::Finish() {
  // Missing keys are recorded while reading, repeated ones only afterwards. If row 2 repeats a key
  // and row 3 has none, row 3 is recorded first; sorting by row restores document order.
  std::stable_sort(m_problems.begin(), m_problems.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [row, problem] : m_problems) GameLogger::LogError(problem);
  // Only format errors or a table without rows fail the load; missing and repeated keys are logged
  // but still give true.
  if (m_errors.empty() && m_rows != 0) return true;
  if (m_errors.empty()) {
    // Tables are parsed from text, which has no source name to show after the '='.
    engine::Log::Error("Cannot find Elements item, file name = ");
    return false;
  }
  engine::Log::Error("InitFile error " + m_errors);
  return false;
}

std::shared_ptr<engine::TextAsset> ReadTableText(std::string_view filePath) {
  return XMLUtil::GetEssentialXmlText(filePath);
}

std::optional<engine::XmlDocument> ParseTable(const std::shared_ptr<engine::TextAsset>& text,
                                              std::string_view filePath) {
  std::optional<engine::XmlDocument> document = XMLUtil::ParseEssentialXmlCfg(text, filePath);
  if (!document) GameLogger::LogError("Read Cfg Error, null == doc, path: " + std::string(filePath));
  return document;
}

void LogLoadFailed(std::string_view filePath) {
  GameLogger::LogError("Init Config File Error filePath = " + std::string(filePath));
}

}  // namespace config_file_detail
