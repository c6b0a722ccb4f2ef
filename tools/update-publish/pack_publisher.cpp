/*
 * Publishes the difference between two folders as a zip named by its MD5 and records it in the
 * JSON list of a site folder. PublishPack checks the request and the existing list first, then
 * compares the folders, builds the pack, copies the optional assembly and writes the list last, so
 * a list never names a pack that is not yet in place. With a key, the assembly and the list are
 * each signed once written. Errors are returned as values, and the first one ends the run.
 */
#include "tools/update-publish/pack_publisher.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"
#include "engine/platform/json_text.h"
#include "engine/platform/zip_writer.h"
#include "tools/update-publish/release_version.h"
#include "tools/update-publish/signing_key.h"

namespace update_publish {

namespace {
namespace fs = std::filesystem;
using engine::Fail;

constexpr const char* LIST_NAME = "update_list.json";
constexpr const char* ASSEMBLY_NAME = "HotFix_Project.dll";
// The client keeps its resource version here, inside the folder packs unpack into.
constexpr const char* VERSION_CACHE_NAME = "version.txt";

// Regular files under `root`, as sorted relative '/' paths; links and odd names refused.
engine::Outcome<std::vector<std::string>> ListFiles(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code error;
  if (!fs::is_directory(root, error)) return Fail(root.string() + ": not a folder");
  // Uses increment(error) because ++ would throw. A failed step makes the iterator equal to end,
  // so the loop stops and the check after it tells an error from a finished walk.
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = fs::relative(it->path(), root).generic_string();
    // Tested first because is_directory and is_regular_file follow links; a link to a file would
    // otherwise be accepted as that file.
    if (it->is_symlink()) return Fail(it->path().string() + ": links are not packed");
    // Folders are walked but not listed, so an empty folder leaves no trace in a pack.
    if (it->is_directory()) continue;
    if (!it->is_regular_file()) return Fail(it->path().string() + ": not a regular file");
    if (relative.find('\\') != std::string::npos) return Fail(it->path().string() + ": a backslash in a name is refused by clients");
    // The whole relative path is compared, so only a version.txt at the top level is refused, not
    // one in a subfolder. PublishPack lists both folders through here, so the old folder may not
    // contain one either.
    if (relative == VERSION_CACHE_NAME) return Fail(it->path().string() + ": would overwrite the client's version cache file");
    files.push_back(relative);
  }
  if (error) return Fail(root.string() + ": " + error.message());
  // PublishPack looks names up with binary_search, which needs this order.
  std::sort(files.begin(), files.end());
  return files;
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // Comparing sizes first avoids reading files that cannot match. If both size calls fail they
  // return the same value, so error has to be tested too. A file that cannot be read counts as
  // different.
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  auto left = engine::ReadWholeFile(a);
  auto right = engine::ReadWholeFile(b);
  return left && right && *left == *right;
}

engine::Outcome<nlohmann::json> ReadList(const fs::path& file) {
  std::error_code error;
  // No list yet means a first release, which starts from an empty array.
  if (!fs::exists(file, error)) return nlohmann::json::array();
  auto text = engine::ReadWholeFile(file);
  if (!text) return Fail(text.Error());
  auto list = engine::ParseJson(*text, {}, file.string());
  if (!list) return Fail(list.Error());
  if (!list->is_array()) return Fail(file.string() + ": not a JSON array");
  for (const auto& entry : *list) {
    // Checked for every entry here, because NewestRes and PublishPack later read appVersion as a
    // string without testing it.
    if (!entry.is_object() || !entry.contains("appVersion") || !entry["appVersion"].is_string()) {
      return Fail(file.string() + ": an entry without a text appVersion");
    }
  }
  return list;
}

// The newest resVersion listed under app versions equal to `app`.
engine::Outcome<std::optional<std::string>> NewestRes(const nlohmann::json& list, const std::string& app, const fs::path& file) {
  // Stays empty when nothing is listed for this app version, which differs from a failure on a
  // malformed list. The list need not be sorted, and several entries may match: each valid pack is
  // compared with the best so far.
  std::optional<std::string> newest;
  for (const auto& entry : list) {
    if (CompareVersions(entry["appVersion"].get<std::string>(), app) != 0) continue;
    if (!entry.contains("updateList")) continue;
    if (!entry["updateList"].is_array()) return Fail(file.string() + ": updateList of " + app + " is not an array");
    for (const auto& pack : entry["updateList"]) {
      if (!pack.is_object() || !pack.contains("resVersion") || !pack["resVersion"].is_string() ||
          !IsVersion(pack["resVersion"].get<std::string>())) {
        return Fail(file.string() + ": a pack of " + app + " without a valid resVersion");
      }
      const std::string res = pack["resVersion"].get<std::string>();
      if (!newest || CompareVersions(res, *newest) > 0) newest = res;
    }
  }
  return newest;
}

engine::Status CheckRequest(const PackRequest& request) {
  if (!IsVersion(request.appVersion)) return Fail("--app-version " + request.appVersion + ": not a version like 1.0.0.0");
  if (!IsVersion(request.resVersion)) return Fail("--res-version " + request.resVersion + ": not a version like 1.0.0.1");
  if (!request.baseUrl.starts_with("http://") && !request.baseUrl.starts_with("https://")) {
    return Fail("--base-url " + request.baseUrl + ": must be an http or https URL");
  }
  std::error_code error;
  // create_directories returns false for a folder that already exists, so is_directory is asked
  // first. The folder made here remains even if a later step fails.
  if (!fs::is_directory(request.site, error) && !fs::create_directories(request.site, error)) {
    return Fail("--out " + request.site.string() + ": cannot create the folder");
  }
  return {};
}
}  // namespace

// Until the zip is renamed, a failure leaves the existing packs, list and assembly as they were.
// Keep new checks on the request or the folders above that point.
engine::Outcome<PackResult> PublishPack(const PackRequest& request) {
  if (auto status = CheckRequest(request); !status) return Fail(status.Error());
  const fs::path listFile = request.site / LIST_NAME;
  std::optional<SigningKey> key;
  if (request.keyFile) {
    auto loaded = LoadKey(*request.keyFile);
    if (!loaded) return Fail(loaded.Error());
    key = std::move(*loaded);
  } else if (std::error_code error; fs::exists(listFile.string() + ".sig", error)) {
    return Fail(listFile.string() + ".sig exists: pass --key to sign the new list, or clients that check it will refuse it");
  }

  auto list = ReadList(listFile);
  if (!list) return Fail(list.Error());
  auto newest = NewestRes(*list, request.appVersion, listFile);
  if (!newest) return Fail(newest.Error());
  if (*newest && CompareVersions(request.resVersion, **newest) <= 0) {
    return Fail("--res-version " + request.resVersion + " is not above " + **newest + ", the newest listed for app " + request.appVersion);
  }

  auto newFiles = ListFiles(request.to);
  if (!newFiles) return Fail(newFiles.Error());
  auto oldFiles = ListFiles(request.from);
  if (!oldFiles) return Fail(oldFiles.Error());
  PackResult result;
  for (const std::string& name : *newFiles) {
    const bool known = std::binary_search(oldFiles->begin(), oldFiles->end(), name);
    // A file goes into the pack when its name is new or its bytes differ; timestamps and
    // permissions are not considered.
    if (!known || !SameBytes(request.from / name, request.to / name)) result.entries.push_back(name);
  }
  for (const std::string& name : *oldFiles) {
    if (!std::binary_search(newFiles->begin(), newFiles->end(), name)) result.removed.push_back(name);
  }
  // Removed files do not count as a change, so a release that only deletes files is refused here.
  if (result.entries.empty()) return Fail("nothing changed from " + request.from.string() + " to " + request.to.string());

  // Built under a temporary name, then renamed to the name its MD5 gives it.
  const fs::path staging = engine::TempPathBeside(request.site / "pack.zip");
  {
    // The surrounding block destroys the writer before the file is hashed and renamed, so nothing
    // still holds it open.
    auto zip = engine::ZipWriter::Create(staging);
    if (!zip) return Fail(zip.Error());
    for (const std::string& name : result.entries) {
      if (auto added = zip->AddFile(name, request.to / name); !added) return Fail(added.Error());
    }
    if (auto committed = zip->Commit(); !committed) return Fail(committed.Error());
  }
  auto digest = engine::crypto::Md5File(staging);
  std::error_code error;
  if (!digest) {
    // Deletes the unfinished pack; a failure to delete is ignored in favour of the digest error,
    // which is the cause.
    fs::remove(staging, error);
    return Fail(digest.Error());
  }
  result.md5 = engine::crypto::ToHex(*digest);
  result.size = static_cast<int64_t>(fs::file_size(staging, error));
  // Checked before the rename, so an oversized pack never gets its final name.
  if (result.size > INT32_MAX) {
    fs::remove(staging, error);
    return Fail("the pack is " + std::to_string(result.size) + " bytes; the list's size field holds at most 2147483647");
  }
  const std::string packName = result.md5 + ".zip";
  fs::rename(staging, request.site / packName, error);
  if (error) return Fail((request.site / packName).string() + ": " + error.message());
  // Adds a slash only if the base lacks one, so "site/packs" and "site/packs/" give the same URL.
  result.url = request.baseUrl + (request.baseUrl.ends_with('/') ? "" : "/") + packName;

  nlohmann::json pack = {{"resVersion", request.resVersion}, {"md5", result.md5}, {"size", result.size}, {"url", result.url}};
  // Matches by version comparison as NewestRes does, so the entry extended here is one whose packs
  // were included in the version check.
  auto entry = std::find_if(list->begin(), list->end(), [&](const nlohmann::json& e) {
    return CompareVersions(e["appVersion"].get<std::string>(), request.appVersion) == 0;
  });
  if (entry == list->end()) {
    // The app URL is stored only when the entry is created; an existing entry keeps its own, and
    // --app-url then has no effect.
    list->push_back({{"appVersion", request.appVersion}, {"appUrl", request.appUrl}, {"updateList", nlohmann::json::array()}});
    // push_back may move the array's storage and invalidate iterators, so entry is taken again
    // from the end.
    entry = list->end() - 1;
  }
  // NewestRes lets an entry without updateList pass, so it is created here. One that exists is
  // already known to be an array.
  if (!entry->contains("updateList")) (*entry)["updateList"] = nlohmann::json::array();
  (*entry)["updateList"].push_back(std::move(pack));

  if (request.assembly) {
    auto bytes = engine::ReadWholeFile(*request.assembly);
    if (!bytes) return Fail(bytes.Error());
    if (auto written = engine::WriteFileAtomic(request.site / ASSEMBLY_NAME, *bytes); !written) return Fail(written.Error());
    if (key) {
      // Signs the copy in the site folder, after it is written, not the file the caller named.
      if (auto signedAssembly = SignFile(*key, request.site / ASSEMBLY_NAME); !signedAssembly) return Fail(signedAssembly.Error());
    }
  }
  // Up to this write the old list stays in force, so an earlier failure leaves at most a zip that
  // no list mentions.
  if (auto written = engine::WriteFileAtomic(listFile, engine::DumpJson(*list, 2) + "\n"); !written) return Fail(written.Error());
  if (key) {
    if (auto signedList = SignFile(*key, listFile); !signedList) return Fail(signedList.Error());
  }
  return result;
}

}  // namespace update_publish
