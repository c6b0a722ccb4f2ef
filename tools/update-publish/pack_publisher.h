#pragma once
// Publishing one resource pack into a release site folder:
//   - the files of `to` that are new or differ from `from` are zipped (entry names relative,
//     '/'-separated, sorted) into SITE/<md5>.zip, named by the MD5 of the zip;
//   - the pack is appended under app version A in SITE/update_list.json (created, or extended
//     keeping every earlier entry), with url = base URL + "<md5>.zip";
//   - with a key, update_list.json.sig is written, and an assembly is copied to
//     SITE/HotFix_Project.dll with HotFix_Project.dll.sig.
// Refused, with nothing written: a res version not above the newest listed for A, no changed
// file, a file the client would not unpack (links, backslashes, the version cache file), a site
// whose list is signed when no key is given (the old signature would no longer match).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/outcome.h"

namespace update_publish {

struct PackRequest {
  std::string appVersion;
  std::string resVersion;
  std::filesystem::path from;
  std::filesystem::path to;
  std::string baseUrl;
  std::filesystem::path site;
  std::optional<std::filesystem::path> keyFile;
  std::optional<std::filesystem::path> assembly;
  std::string appUrl;  // for a new app version's entry
};

struct PackResult {
  std::string md5;
  std::string url;
  int64_t size = 0;
  std::vector<std::string> entries;
  std::vector<std::string> removed;  // in `from`, not in `to`: a pack cannot delete them
};

engine::Outcome<PackResult> PublishPack(const PackRequest& request);

}  // namespace update_publish
