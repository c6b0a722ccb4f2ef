#pragma once
// The app version of the installed build and the resource version in use, with the cached
// resource version of the last installed pack in "<writable>/update/version.txt".
// Main thread only; the instance is created on first access and never destroyed.

#include <optional>
#include <string>
#include <string_view>

class VersionMgr {
 public:
  static VersionMgr& instance();

  std::string appVersion;
  std::string resVersion;

  // "<writable data folder>/update/version.txt" for the folders current at the call.
  std::string cacheResVersionFile() const;
  // The installed app version is kept beside the cache, so a new build can tell that the
  // cached packs belong to another app.
  std::string cacheAppVersionFile() const;

  // Finishes or discards a half-done pack install, reads the built-in "version" resource and
  // the cache, clears the update folder when it was written by another app version. Throws
  // std::runtime_error when the built-in resource is missing or malformed.
  void Init();
  // The cached version; "0.0.0.0" when there is none or it is unusable (logged once).
  std::string ReadCacheResVersion();
  // Sets resVersion and writes the cache (and the app version beside it) atomically; throws
  // std::runtime_error naming the file when it cannot be written.
  void UpdateResVersion(const std::string& version);
  void DeleteCacheResVersion();

  // -1, 0 or 1. Parts missing on either side count as 0 ("1.0" equals "1.0.0.0"), so the order
  // is total. Throws std::invalid_argument naming the part when one is not a 32-bit decimal.
  static int CompareVersion(std::string_view v1, std::string_view v2);
  // A compact number for display ("1.2.3" gives 10203). Not an order: "1.100" and "2.0"
  // collide in shape, so never compare versions through it; use CompareVersion.
  static int VersionCode(std::string_view version);
  // True when every part parses as CompareVersion requires and the text is not empty.
  static bool IsVersion(std::string_view version);

 private:
  void ClearUpdateFolderOfOtherApp();
};
