/*
 * Unpacks a pack into a staging folder and swaps its files into the update folder by rename, with
 * a journal that lets a later launch complete the swap. Open, ExtractEntry for each index, Commit
 * and Finish run in that order; extraction collects in m_files the paths that Commit journals and
 * moves. Commit and RecoverPending share MoveIntoPlace, which can be repeated because files
 * already moved are skipped.
 */
#include "framework/hotupdate/pack_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "engine/platform/atomic_file.h"
#include "engine/platform/json_text.h"
#include "engine/platform/zip_extract.h"
#include "framework/core/game_logger.h"
#include "framework/hotupdate/update_info.h"

namespace fs = std::filesystem;

namespace {

// Both names lie inside the update folder, so staging and targets normally share a file system,
// which rename requires.
constexpr const char* STAGING = ".staging";
constexpr const char* JOURNAL = ".install.json";

// Moves every listed file that is still in staging over its target. A file already gone from
// staging was moved before the crash.
engine::Status MoveIntoPlace(const fs::path& updateFolder, const std::vector<std::string>& files) {
  fs::path staging = updateFolder / STAGING;
  for (const std::string& relative : files) {
    fs::path from = staging / relative;
    fs::path to = updateFolder / relative;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    // Only files are listed, so a target such as "ui/b.bundle" may need its folder created first.
    fs::create_directories(to.parent_path(), ec);
    if (ec) return engine::Fail("cannot create folder " + to.parent_path().string() + ": " + ec.message());
    fs::rename(from, to, ec);
    if (ec) return engine::Fail("cannot move " + from.string() + " to " + to.string() + ": " + ec.message());
  }
  return {};
}

// syncfs flushes the whole file system that holds the folder, so one call covers all extracted
// files. This is best effort: if the folder cannot be opened, nothing is flushed and no error is
// reported.
void SyncFileSystemOf(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

void RemoveStagingAndJournal(const fs::path& updateFolder) {
  std::error_code ec;
  // The journal goes first. A crash between the two removals then leaves staging without a
  // journal, which RecoverPending simply discards.
  fs::remove(updateFolder / JOURNAL, ec);
  fs::remove_all(updateFolder / STAGING, ec);
}

}  // namespace

// Compares in lower case, so "Version.TXT" is refused too. The version files are reserved only at
// the top level ("ui/version.txt" is allowed), while staging and journal are matched by first path
// component, which covers everything beneath them.
bool PackInstall::IsReservedName(const std::string& relativePath) {
  std::string lower = LowerAscii(relativePath);
  std::string first = lower.substr(0, lower.find('/'));
  return lower == "version.txt" || lower == "app_version.txt" || first == STAGING || first == JOURNAL ||
         first.starts_with(std::string(JOURNAL) + ".");
}

engine::Outcome<PackInstall> PackInstall::Open(const fs::path& packPath, const fs::path& updateFolder) {
  // The archive is opened before staging is touched, so an unreadable pack changes nothing in the
  // update folder.
  engine::Outcome<engine::ZipReader> reader = engine::ZipReader::OpenFile(packPath);
  if (!reader) return engine::Fail(reader.Error());
  std::error_code ec;
  fs::remove_all(updateFolder / STAGING, ec);
  fs::create_directories(updateFolder / STAGING, ec);
  if (ec) return engine::Fail("cannot create folder " + (updateFolder / STAGING).string() + ": " + ec.message());
  return PackInstall(std::move(*reader), packPath, updateFolder);
}

engine::Status PackInstall::ExtractEntry(size_t index) {
  const engine::ZipEntry& entry = m_reader.Entries().at(index);
  std::string refusal;
  engine::Outcome<std::string> relative = engine::ZipEntryRelativePath(entry.name);
  // The order matters: *relative may be read only after the branch that handles its error.
  if (entry.name.find('\\') != std::string::npos) {
    refusal = "has a backslash separator";
  } else if (!relative) {
    refusal = relative.Error();
  } else if (IsReservedName(*relative)) {
    refusal = "would replace the update folder's own " + *relative;
  } else if (entry.isSymlink) {
    refusal = "is a link";
  }
  if (!refusal.empty()) {
    GameLogger::LogError("pack entry skipped: \"" + entry.name + "\" " + refusal);
    return {};
  }
  if (relative->empty()) return {};
  if (engine::Status extracted = engine::ExtractZipEntry(m_reader, index, m_updateFolder / STAGING); !extracted) {
    return extracted;
  }
  // Folders are not recorded, so an empty folder in a pack never reaches the update folder. A name
  // packed twice is listed twice, and the second move finds nothing left to do.
  if (!entry.isDirectory) m_files.push_back(*relative);
  return {};
}

engine::Status PackInstall::Commit(const std::string& resVersion, const std::string& appVersion) {
  // The staged bytes must be on disk before the journal is, or a crash could leave a journal that
  // promises incomplete files.
  SyncFileSystemOf(m_updateFolder / STAGING);
  nlohmann::json journal = {{"resVersion", resVersion}, {"appVersion", appVersion},
                            {"pack", m_packPath.string()}, {"files", m_files}};
  // A failure here returns before any target has been replaced.
  if (engine::Status written = engine::WriteFileAtomic(m_updateFolder / JOURNAL, engine::DumpJson(journal)); !written) {
    return written;
  }
  return MoveIntoPlace(m_updateFolder, m_files);
}

void PackInstall::Finish() {
  // Flushes the renames and the recorded version before the journal disappears; after that nothing
  // could redo them.
  SyncFileSystemOf(m_updateFolder);
  RemoveStagingAndJournal(m_updateFolder);
}

// An empty result means nothing was pending, the leftovers were discarded, or the install could
// not be completed; only the log tells these apart.
std::optional<std::string> PackInstall::RecoverPending(const fs::path& updateFolder) {
  std::error_code ec;
  fs::path journalPath = updateFolder / JOURNAL;
  if (!fs::exists(journalPath, ec)) {
    if (fs::exists(updateFolder / STAGING, ec)) {
      GameLogger::LogYellow("discarded an unfinished pack install in " + (updateFolder / STAGING).string());
      fs::remove_all(updateFolder / STAGING, ec);
    }
    return std::nullopt;
  }
  engine::Outcome<std::string> text = engine::ReadWholeFile(journalPath);
  engine::Outcome<nlohmann::json> journal =
      text ? engine::ParseJson(*text, {}, journalPath.string()) : engine::Outcome<nlohmann::json>(engine::Fail(text.Error()));
  // The journal is written atomically, so an unreadable one was never the commit point.
  if (!journal || !journal->is_object() || !(*journal)["resVersion"].is_string() ||
      !(*journal)["appVersion"].is_string() || !(*journal)["files"].is_array()) {
    // A missing key ends up here as well, since operator[] adds it as null, which is neither a
    // string nor an array.
    GameLogger::LogError("discarded an unreadable pack install journal " + journalPath.string());
    RemoveStagingAndJournal(updateFolder);
    return std::nullopt;
  }
  std::vector<std::string> files;
  for (const auto& file : (*journal)["files"]) {
    if (file.is_string()) files.push_back(file.get<std::string>());
  }
  std::string resVersion = (*journal)["resVersion"].get<std::string>();
  // On failure the journal and staging stay, so the next launch can try the remaining files again.
  if (engine::Status moved = MoveIntoPlace(updateFolder, files); !moved) {
    GameLogger::LogError("pack install of " + resVersion + " could not be finished: " + moved.Error());
    return std::nullopt;
  }
  if ((*journal)["pack"].is_string()) fs::remove((*journal)["pack"].get<std::string>(), ec);
  engine::Status app = engine::WriteFileAtomic(updateFolder / "app_version.txt", (*journal)["appVersion"].get<std::string>());
  // version.txt is written only once app_version.txt has succeeded.
  engine::Status res = app ? engine::WriteFileAtomic(updateFolder / "version.txt", resVersion) : app;
  if (!res) {
    GameLogger::LogError("pack install of " + resVersion + " could not be recorded: " + res.Error());
    return std::nullopt;
  }
  RemoveStagingAndJournal(updateFolder);
  GameLogger::LogYellow("finished the interrupted install of resources " + resVersion);
  return resVersion;
}
