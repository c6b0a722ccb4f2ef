#include "framework/resources/config_file.h"

#include "engine/log/log.h"
#include "engine/platform/format.h"
#include "framework/core/game_logger.h"
#include "framework/resources/xml_util.h"

namespace config_file_detail {

std::optional<engine::XmlDocument> ReadTable(std::string_view filePath) {
  std::optional<engine::XmlDocument> document = XMLUtil::GetEssentialXmlCfg(filePath);
  if (!document) GameLogger::LogError("Read Cfg Error, null == doc, path: " + std::string(filePath));
  return document;
}

void LogLoadFailed(std::string_view filePath) {
  GameLogger::LogError("Init Config File Error filePath = " + std::string(filePath));
}

void LogDuplicateKey(std::string_view key) { GameLogger::LogError(engine::Format("cfg has contains the same key,key:{0}", key)); }

void LogMissingKey(std::string_view filePath, size_t row) {
  GameLogger::LogError(engine::Format("cfg item has no key, skipped,file:{0},row:{1}", filePath, row));
}

bool Finish(size_t count, const std::string& errors) {
  if (errors.empty() && count != 0) return true;
  if (errors.empty()) {
    // Tables are parsed from text, which has no source name to show after the '='.
    engine::Log::Error("Cannot find Elements item, file name = ");
    return false;
  }
  engine::Log::Error("InitFile error " + errors);
  return false;
}

}  // namespace config_file_detail
