/*
 * Takes a downloaded pack from checksum to installed files in small steps, so that no single call
 * unpacks a whole archive. Each phase picks the next one through m_phase, and Step returns true
 * when this routine is done, whether it succeeded, gave up or handed over to a new download. Pack,
 * attempt count and callbacks belong to the updater.
 */
#include "framework/hotupdate/pack_install_routine.h"

#include <exception>

#include "engine/platform/data_paths.h"
#include "framework/core/game_logger.h"
#include "framework/hotupdate/hot_updater.h"
#include "framework/hotupdate/version_mgr.h"

PackInstallRoutine::PackInstallRoutine(HotUpdater& updater) : m_updater(updater) {}

bool PackInstallRoutine::Step() {
  const PackInfo& pack = m_updater.m_packList.at(m_updater.m_curPackIndex);
  switch (m_phase) {
    case Phase::Announce:
      GameLogger::Log("下载完毕: " + pack.url);
      if (m_updater.actionUpdateTipsText) m_updater.actionUpdateTipsText("Please wait while verifying file...");
      m_path = Downloader::PackFilePath(pack);
      m_phase = Phase::Verify;
      return false;
    case Phase::Verify:
      return Verify();
    case Phase::Open:
      return OpenArchive();
    case Phase::Extract:
      return ExtractNext();
    case Phase::Install:
      Install();
      return true;
  }
  return true;
}

// Returns true so that a phase can report the error and end the routine in one statement. It
// leaves the pack file alone.
bool PackInstallRoutine::Abandon(const std::string& error) {
  GameLogger::LogError(error);
  if (m_updater.actionShowErrorTips) m_updater.actionShowErrorTips(kDataProcessingError);
  return true;
}

bool PackInstallRoutine::Verify() {
  const PackInfo& pack = m_updater.m_packList.at(m_updater.m_curPackIndex);
  bool match = false;
  try {
    match = m_updater.CheckMd5(m_path, LowerAscii(pack.md5));
  } catch (const std::exception& error) {
    return Abandon(error.what());
  }
  if (!match) {
    // Deleted before the new download starts; otherwise the leftover file could be taken for a
    // partial one and resumed.
    m_updater.DeleteFile(m_path);
    GameLogger::LogError("MD5 check fails. Download again");
    if (m_updater.m_md5Attempts >= HotUpdater::MAX_MD5_ATTEMPTS) {
      return Abandon("pack " + pack.resVersion + " failed its MD5 check " +
                     std::to_string(HotUpdater::MAX_MD5_ATTEMPTS) + " times in a row: " + pack.url);
    }
    m_updater.StartDownloader(pack);
    return true;
  }
  if (m_updater.actionUpdateTipsText) m_updater.actionUpdateTipsText("Unzip the file, please wait...");
  m_phase = Phase::Open;
  return false;
}

bool PackInstallRoutine::OpenArchive() {
  GameLogger::LogGreen("decompressing files:" + m_path);
  engine::Outcome<PackInstall> install = PackInstall::Open(m_path, engine::DataPaths::Current().writable / "update");
  if (!install) {
    // A pack that is no archive would fail the same way on every retry.
    GameLogger::LogError(install.Error());
    m_updater.DeleteFile(m_path);
    if (m_updater.actionShowErrorTips) m_updater.actionShowErrorTips(kDataProcessingError);
    return true;
  }
  m_install.emplace(std::move(*install));
  m_phase = Phase::Extract;
  // With no entries, ExtractEntry(0) would throw, so extraction is bypassed and the version is
  // still recorded.
  if (m_install->EntryCount() == 0) {
    m_phase = Phase::Install;
    return false;
  }
  return ExtractNext();
}

bool PackInstallRoutine::ExtractNext() {
  if (engine::Status extracted = m_install->ExtractEntry(m_index); !extracted) {
    return Abandon("cannot unpack " + m_path + ": " + extracted.Error());
  }
  // Skipped entries count as well, so progress reaches the full count even when some were refused.
  ++m_index;
  size_t count = m_install->EntryCount();
  if (m_updater.actionUpdateProgress) {
    m_updater.actionUpdateProgress(ProgressFraction(static_cast<int64_t>(m_index), static_cast<int64_t>(count)));
  }
  if (m_index == count) m_phase = Phase::Install;
  return false;
}

void PackInstallRoutine::Install() {
  const PackInfo& pack = m_updater.m_packList.at(m_updater.m_curPackIndex);
  VersionMgr& versions = VersionMgr::instance();
  if (engine::Status committed = m_install->Commit(pack.resVersion, versions.appVersion); !committed) {
    Abandon("cannot install " + m_path + ": " + committed.Error());
    return;
  }
  // The pack can go once Commit has succeeded, because the files no longer depend on it.
  m_updater.DeleteFile(m_path);
  try {
    versions.UpdateResVersion(pack.resVersion);
  } catch (const std::exception& error) {
    // The journal stays: the next launch records the version.
    Abandon(error.what());
    return;
  }
  // Runs only after the version is recorded. Dropping the journal earlier would let a crash leave
  // new files under the old version.
  m_install->Finish();
  m_install.reset();
  // Moves on to the next pack, or to the all-done callback when none is left.
  m_updater.StartDownloadResPack(true);
}
