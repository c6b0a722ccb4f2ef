#pragma once
// Installs a downloaded pack into the update folder so that a crash at any moment leaves
// either the old files and version or all of the new ones:
//   1. entries are extracted one at a time into "<update>/.staging/";
//   2. Commit syncs them, writes the journal "<update>/.install.json" (the commit point), and
//      renames each file over its target, so an open bundle keeps reading its old bytes;
//   3. the caller deletes the pack and records the version; Finish drops journal and staging.
// RecoverPending, at the next launch, redoes 2 and 3 from a journal, or discards a staging
// folder that never got one. Main thread only.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/outcome.h"
#include "engine/platform/zip_reader.h"

class PackInstall {
 public:
  // Opens the archive and empties any stale staging folder.
  [[nodiscard]] static engine::Outcome<PackInstall> Open(const std::filesystem::path& packPath,
                                                         const std::filesystem::path& updateFolder);

  size_t EntryCount() const { return m_reader.Entries().size(); }
  // Extracts entry index into staging. An entry that may not be written (absolute, escaping,
  // drive letter, backslash, a link, or one of the update folder's own files) is skipped and
  // logged with LogError naming it; that is not a failure.
  engine::Status ExtractEntry(size_t index);
  // Steps 2 of the header: afterwards the new files are in place (or will be, at next launch).
  engine::Status Commit(const std::string& resVersion, const std::string& appVersion);
  void Finish();

  // Finishes or discards an install a crash interrupted. Returns the version it recorded.
  static std::optional<std::string> RecoverPending(const std::filesystem::path& updateFolder);
  // Names the update folder keeps for itself; no pack entry may replace them.
  static bool IsReservedName(const std::string& relativePath);

 private:
  PackInstall(engine::ZipReader reader, std::filesystem::path packPath, std::filesystem::path updateFolder)
      : m_reader(std::move(reader)), m_packPath(std::move(packPath)), m_updateFolder(std::move(updateFolder)) {}

  engine::ZipReader m_reader;
  std::filesystem::path m_packPath;
  std::filesystem::path m_updateFolder;
  std::vector<std::string> m_files;  // relative paths extracted into staging
};
