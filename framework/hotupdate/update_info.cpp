/*
 * Turns the server's JSON text into update records and holds the checks those records must pass
 * before use. ParseUpdateList parses the text, maps it through the Reflect tables and rejects
 * versions that VersionMgr could not compare. It does not look at a pack's md5, size or url; that
 * is left to CheckPackInfo, so a list can parse and still hold a pack that must not be downloaded.
 */
#include "framework/hotupdate/update_info.h"

#include <algorithm>

#include "engine/core/json_mapping.h"
#include "engine/platform/format.h"
#include "engine/platform/json_text.h"
#include "framework/hotupdate/version_mgr.h"

std::string PackInfo::ToString() const {
  return engine::Format("resVersion: {0}, md5: {1}, size: {2}, url: {3}", resVersion, md5, size, url);
}

const engine::TypeInfo& Reflect(engine::TypeTag<PackInfo>) {
  // The static reference makes registration happen once, on the first call. The strings are the
  // JSON keys, so changing one changes which lists can be read.
  static const engine::TypeInfo& type = engine::TypeBuilder<PackInfo>("PackInfo")
                                            .Field("resVersion", &PackInfo::resVersion)
                                            .Field("md5", &PackInfo::md5)
                                            .Field("size", &PackInfo::size)
                                            .Field("url", &PackInfo::url)
                                            .Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<UpdateInfo>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<UpdateInfo>("UpdateInfo")
                                            .Field("appVersion", &UpdateInfo::appVersion)
                                            .Field("appUrl", &UpdateInfo::appUrl)
                                            .Field("updateList", &UpdateInfo::updateList)
                                            .Register();
  return type;
}

engine::Outcome<std::vector<UpdateInfo>> ParseUpdateList(std::string_view text) {
  engine::Outcome<nlohmann::json> json = engine::ParseJson(text, {}, "update list");
  if (!json) return engine::Fail(json.Error());
  if (!json->is_array()) return engine::Fail("update list: expected a JSON array, got " + engine::DescribeJson(*json));
  engine::Outcome<std::vector<UpdateInfo>> list = engine::FromJson<std::vector<UpdateInfo>>(*json);
  if (!list) return engine::Fail("update list: " + list.Error());
  // CompareVersion throws on a malformed version, so versions are checked here, where the error
  // can still name the entry. One bad entry or pack fails the whole list; both indexes count from
  // 0.
  for (size_t i = 0; i < list->size(); ++i) {
    const UpdateInfo& entry = (*list)[i];
    if (!VersionMgr::IsVersion(entry.appVersion)) {
      return engine::Fail(engine::Format("update list: entry {0} has appVersion \"{1}\", not a version", i,
                                         entry.appVersion));
    }
    for (size_t p = 0; p < entry.updateList.size(); ++p) {
      if (!VersionMgr::IsVersion(entry.updateList[p].resVersion)) {
        return engine::Fail(engine::Format("update list: entry {0} pack {1} has resVersion \"{2}\", not a version", i,
                                           p, entry.updateList[p].resVersion));
      }
    }
  }
  return list;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only A to Z change, whatever the locale; other bytes, UTF-8 sequences included, pass through
    // as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsWebUrl(std::string_view url) {
  std::string lower = LowerAscii(url.substr(0, 8));
  size_t rest = lower.starts_with("https://") ? 8 : lower.starts_with("http://") ? 7 : 0;
  return rest != 0 && url.size() > rest;
}

engine::Status CheckPackInfo(const PackInfo& pack) {
  // Starts from the length test, and the loop can only turn it false, so an empty md5 fails as
  // well.
  bool hex = pack.md5.size() == 32;
  for (char c : pack.md5) {
    hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
  }
  if (!hex) return engine::Fail("pack " + pack.resVersion + " has md5 \"" + pack.md5 + "\", not 32 hexadecimal digits");
  if (pack.size <= 0) return engine::Fail(engine::Format("pack {0} has size {1}, not above 0", pack.resVersion, pack.size));
  if (!IsWebUrl(pack.url)) return engine::Fail("pack " + pack.resVersion + " has url \"" + pack.url + "\", not http or https");
  return {};
}

float ProgressFraction(int64_t done, int64_t total) {
  if (total <= 0) return 0.0f;
  // 50 of 200 gives 0.25. The clamp keeps the result at 1 when more arrives than was announced, as
  // in 150 of 100.
  return std::clamp(static_cast<float>(done) / static_cast<float>(total), 0.0f, 1.0f);
}
