/*
 * Decides at launch which resource version the client runs on, and keeps that version cached on
 * disk. Init reads the packaged versions, lets PackInstall settle an interrupted install, drops
 * files of another app version and only then weighs the cache against the packaged version.
 * UpdateResVersion writes the cache that the next launch reads. Parsing is shared by the static
 * functions, so CompareVersion does not throw on texts that IsVersion accepts.
 */
#include "framework/hotupdate/version_mgr.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/json_text.h"
#include "framework/core/game_logger.h"
#include "framework/hotupdate/pack_install.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view ZERO_VERSION = "0.0.0.0";
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A part as .NET's int.Parse reads it: white space around, one optional sign, decimal digits.
std::optional<int32_t> ParsePart(std::string_view part) {
  while (!part.empty() && IsSpace(part.front())) part.remove_prefix(1);
  while (!part.empty() && IsSpace(part.back())) part.remove_suffix(1);
  bool negative = false;
  if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
    negative = part.front() == '-';
    part.remove_prefix(1);
  }
  // from_chars reads a minus sign by itself, so without this digit test "--5" would lose one sign
  // above and still parse as a number.
  if (part.empty() || part.front() < '0' || part.front() > '9') return std::nullopt;
  // 64 bits, because the sign is applied afterwards: "-2147483648" is first read as 2147483648,
  // which does not fit an int32_t. Digits too long even for 64 bits make from_chars report an
  // error.
  int64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // The end test rejects leftovers: "0x" stops after the 0 and fails.
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The parts are views into the text of version, which must outlive them. There is at least one
// part, even for an empty text, and VersionCode relies on that; "1..2" gives three, the middle one
// empty.
std::vector<std::string_view> SplitParts(std::string_view version) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

int32_t PartOrThrow(std::string_view version, std::string_view part) {
  std::optional<int32_t> value = ParsePart(part);
  if (!value) {
    throw std::invalid_argument("version \"" + std::string(version) + "\" has a part that is not a 32-bit number: \"" +
                                std::string(part) + "\"");
  }
  return *value;
}

std::string UpdateFolder() { return (engine::DataPaths::Current().writable / "update").string(); }

std::string TextMember(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  // A member of another kind, such as the number 1.0, is refused just like a missing one.
  if (it == object.end() || !it->is_string()) {
    throw std::runtime_error(std::string("built-in resource \"version\" has no text member \"") + key + "\"");
  }
  return it->get<std::string>();
}

}  // namespace

VersionMgr& VersionMgr::instance() {
  static VersionMgr* s_instance = new VersionMgr();
  return *s_instance;
}

std::string VersionMgr::cacheResVersionFile() const { return UpdateFolder() + "/version.txt"; }
std::string VersionMgr::cacheAppVersionFile() const { return UpdateFolder() + "/app_version.txt"; }

void VersionMgr::Init() {
  auto asset = engine::Resources::Load<engine::TextAsset>("version");
  if (!asset) throw std::runtime_error("built-in resource \"version\" is missing");
  engine::Outcome<nlohmann::json> json = engine::ParseJson(asset->text(), {}, "built-in resource \"version\"");
  if (!json) throw std::runtime_error(json.Error());
  if (!json->is_object()) throw std::runtime_error("built-in resource \"version\" is not a JSON object");
  appVersion = TextMember(*json, "app_version");
  resVersion = TextMember(*json, "res_version");

  // Must run before the cache is read: completing a committed install also records its version,
  // and reading earlier would miss it.
  PackInstall::RecoverPending(UpdateFolder());
  // Needs appVersion from the built-in resource, and has to come before the cache is read, so that
  // another app's higher version cannot win below.
  ClearUpdateFolderOfOtherApp();

  std::string cached = ReadCacheResVersion();
  if (CompareVersion(cached, resVersion) > 0) resVersion = cached;
  GameLogger::LogCyan("[V] appVersion: " + appVersion + ", resVersion: " + resVersion);
}

void VersionMgr::ClearUpdateFolderOfOtherApp() {
  std::error_code ec;
  if (!fs::exists(cacheAppVersionFile(), ec)) return;
  engine::Outcome<std::string> stored = engine::ReadWholeFile(cacheAppVersionFile());
  if (stored && *stored == appVersion) return;
  std::string from = stored ? "app " + *stored : "an unreadable app version";
  fs::remove_all(UpdateFolder(), ec);
  if (ec) {
    GameLogger::LogError("cannot clear the update folder " + UpdateFolder() + ": " + ec.message());
    return;
  }
  GameLogger::LogYellow("update folder cleared: it held resources of " + from + ", this is app " + appVersion);
}

// Whatever goes wrong here ends in ZERO_VERSION, which lets the packaged version stand in Init. A
// missing file is the normal state before the first update and is not logged.
std::string VersionMgr::ReadCacheResVersion() {
  std::error_code ec;
  std::string path = cacheResVersionFile();
  if (!fs::exists(path, ec)) return std::string(ZERO_VERSION);
  engine::Outcome<std::string> text = engine::ReadWholeFile(path);
  if (!text) {
    GameLogger::LogError("cached resource version ignored: " + text.Error());
    return std::string(ZERO_VERSION);
  }
  std::string_view version = *text;
  // Only a leading byte order mark is dropped, and before the check, because ParsePart would
  // refuse it. One further inside makes the version unusable.
  if (version.starts_with(UTF8_BOM)) version.remove_prefix(UTF8_BOM.size());
  if (!IsVersion(version)) {
    GameLogger::LogError("cached resource version ignored: " + path + " holds \"" + std::string(version) +
                         "\", not a version");
    return std::string(ZERO_VERSION);
  }
  return std::string(version);
}

void VersionMgr::UpdateResVersion(const std::string& version) {
  // Set before anything is written, so after a throw the object already holds the new version.
  resVersion = version;
  std::error_code ec;
  // An existing folder is not an error, so this covers the first update and later ones alike.
  fs::create_directories(UpdateFolder(), ec);
  if (ec) throw std::runtime_error("cannot create the update folder " + UpdateFolder() + ": " + ec.message());
  // The app version first: a cache without it would be taken for another app's at the next
  // launch and cleared, which only costs a download; the reverse order could keep stale packs.
  if (engine::Status app = engine::WriteFileAtomic(cacheAppVersionFile(), appVersion); !app) {
    throw std::runtime_error(app.Error());
  }
  if (engine::Status res = engine::WriteFileAtomic(cacheResVersionFile(), version); !res) {
    throw std::runtime_error(res.Error());
  }
  GameLogger::LogGreen("更新本地缓存版本号：" + version);
}

void VersionMgr::DeleteCacheResVersion() {
  std::error_code ec;
  // The error code is ignored, so deleting a missing file does nothing. resVersion in memory stays
  // as it is.
  fs::remove(cacheResVersionFile(), ec);
}

int VersionMgr::CompareVersion(std::string_view v1, std::string_view v2) {
  if (v1 == v2) return 0;
  std::vector<std::string_view> a = SplitParts(v1);
  std::vector<std::string_view> b = SplitParts(v2);
  // Every part is checked before any is compared, so a malformed version raises against
  // every other version, not only against those that share its first parts.
  std::vector<int32_t> x, y;
  for (std::string_view part : a) x.push_back(PartOrThrow(v1, part));
  for (std::string_view part : b) y.push_back(PartOrThrow(v2, part));
  // The shorter list is filled up with zeros. "1.2" against "1.2.5" becomes 1,2,0 against 1,2,5
  // and is decided at the third part, giving -1. x grows to the larger size first, so y can take
  // its size from x.
  x.resize(std::max(x.size(), y.size()), 0);
  y.resize(x.size(), 0);
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

int VersionMgr::VersionCode(std::string_view version) {
  std::vector<std::string_view> parts = SplitParts(version);
  // The first part is kept as written and later ones are padded on the left to two digits: "1.2.3"
  // becomes "1", "02", "03". Longer parts are not cut, so "1.123.4" becomes "112304".
  std::string code(parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].size() < 2) code.append(2 - parts[i].size(), '0');
    code.append(parts[i]);
  }
  // The joined text is parsed as one part, so a letter anywhere, or a result above 2147483647,
  // throws here.
  return PartOrThrow(version, code);
}

bool VersionMgr::IsVersion(std::string_view version) {
  if (version.empty()) return false;
  for (std::string_view part : SplitParts(version)) {
    if (!ParsePart(part)) return false;
  }
  return true;
}
