#pragma once
// The update list: one UpdateInfo per app version the server knows, each with the resource
// packs for clients of that app version. Plain records, read from JSON by field name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflection_builder.h"
#include "engine/platform/outcome.h"

struct PackInfo {
  std::string resVersion;
  std::string md5;
  int32_t size = 0;
  std::string url;

  // "resVersion: {0}, md5: {1}, size: {2}, url: {3}"
  std::string ToString() const;
};

struct UpdateInfo {
  std::string appVersion;
  std::string appUrl;
  std::vector<PackInfo> updateList;
};

struct DownloadingInfo {
  int64_t curDownloadSize = 0;
  int64_t targetDownloadSize = 0;
  int packIndex = 0;
  int totalPackCount = 0;
};

const engine::TypeInfo& Reflect(engine::TypeTag<PackInfo>);
const engine::TypeInfo& Reflect(engine::TypeTag<UpdateInfo>);

// The list from its JSON text. Fails, naming the problem, for text that is not JSON, not an
// array, has members of the wrong kind, or an entry whose appVersion or a pack whose
// resVersion is not a version.
[[nodiscard]] engine::Outcome<std::vector<UpdateInfo>> ParseUpdateList(std::string_view text);

// Fails, naming the pack, unless md5 is 32 hexadecimal digits, size > 0 and url is http(s).
// A pack's md5 becomes a file name only after this check.
[[nodiscard]] engine::Status CheckPackInfo(const PackInfo& pack);

// done / total as a float in [0, 1]; 0 when total <= 0.
float ProgressFraction(int64_t done, int64_t total);

bool IsWebUrl(std::string_view url);
std::string LowerAscii(std::string_view text);
