/*
 * Plans an update from a fetched list, then downloads and installs the packs one at a time. Start
 * resets the plan, fetches and checks the list, sorts it, fills m_packList and either reports
 * through a callback or begins the first download. From then on Update moves things forward: it
 * polls the downloader, and a finished download creates a PackInstallRoutine that Update steps
 * until it is done. m_packList and m_curPackIndex tie the stages together.
 */
#include "framework/hotupdate/hot_updater.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/platform/crypto.h"
#include "engine/platform/data_paths.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/hotupdate/pack_install.h"
#include "framework/hotupdate/pack_install_routine.h"
#include "framework/hotupdate/update_signature.h"
#include "framework/hotupdate/version_mgr.h"

// Only an unset key is replaced. A key set to the empty string stays as it is, because
// ReqUpdateInfo reads it as "no signature required". That method also dereferences the key without
// a test and relies on this step.
HotUpdater::HotUpdater(HotUpdateSettings settings) : m_settings(std::move(settings)) {
  if (!m_settings.transport) m_settings.transport = DefaultUpdateTransport();
  if (m_settings.baseUrl.empty()) m_settings.baseUrl = AppConst::DebugMode ? AppConst::testWebUrl : AppConst::WebUrl;
  if (!m_settings.publicKeyHex) m_settings.publicKeyHex = BuiltInUpdatePublicKey();
  if (!m_settings.openUrl) m_settings.openUrl = OpenUrlWithSystem;
}

// Defined here because the header only forward-declares PackInstallRoutine, and the unique_ptr
// needs the complete type to delete it.
HotUpdater::~HotUpdater() = default;

void HotUpdater::Init() { InstallCertificateCheck(); }

// Logs and then notifies. Download failures seen by Update skip this and call only the callback.
void HotUpdater::Fail(int code, const std::string& error) {
  GameLogger::LogError(error);
  if (actionShowErrorTips) actionShowErrorTips(code);
}

void HotUpdater::Start() {
  m_fullAppUpdateUrl.clear();
  m_needFullAppUpdate = false;
  m_hasNextUpdateBtn = true;
  m_sameAppVerResUpdate = false;
  m_packList.clear();
  m_downloadingInfo = {};
  m_planError.clear();
  m_md5Attempts = 0;
  // Destroying the old downloader waits for its writer, so a retry never has two writers on the
  // same pack file.
  m_downloader.reset();
  m_onDownloadItr.reset();

  if (!m_settings.isNoDeveloper) {
    if (actionNothongUpdate) actionNothongUpdate();
    return;
  }
  PackInstall::RecoverPending(engine::DataPaths::Current().writable / "update");
  std::optional<std::vector<UpdateInfo>> list = ReqUpdateInfo();
  if (!list) return;
  try {
    SortUpdateInfo(*list);
    CalculateUpdatePackList(*list);
  } catch (const std::exception& error) {
    // The list's versions were checked; this is an installed version that is not one.
    Fail(kDataProcessingError, std::string("cannot plan the update: ") + error.what());
    return;
  }
  if (m_needFullAppUpdate) {
    auto& action = m_hasNextUpdateBtn ? actionWeakFullAppUpdate : actionForceFullAppUpdate;
    if (action) action();
  } else if (m_sameAppVerResUpdate) {
    BeginPackDownloads();
  } else if (actionNothongUpdate) {
    actionNothongUpdate();
  }
}

std::optional<std::vector<UpdateInfo>> HotUpdater::ReqUpdateInfo() {
  std::string url = m_settings.baseUrl + "update_list.json";
  FetchedText fetched = m_settings.transport->FetchText(url, LIST_TIMEOUT_MS);
  if (fetched.result != kRequestOk) {
    Fail(fetched.result, fetched.error);
    return std::nullopt;
  }
  // The signature covers the body exactly as fetched, so it is verified before parsing. Failing to
  // fetch it is reported as a data error even if the connection was the cause.
  if (!m_settings.publicKeyHex->empty()) {
    FetchedText signature = m_settings.transport->FetchText(url + ".sig", LIST_TIMEOUT_MS);
    if (signature.result != kRequestOk) {
      Fail(kDataProcessingError, "update list refused: no signature: " + signature.error);
      return std::nullopt;
    }
    if (engine::Status valid = VerifyUpdateSignature(*m_settings.publicKeyHex, fetched.body, signature.body); !valid) {
      Fail(kDataProcessingError, "update list refused: " + valid.Error());
      return std::nullopt;
    }
  }
  engine::Outcome<std::vector<UpdateInfo>> list = ParseUpdateList(fetched.body);
  if (!list) {
    Fail(kDataProcessingError, list.Error());
    return std::nullopt;
  }
  return std::move(*list);
}

// The order settles which duplicate counts, since CalculateUpdatePackList uses the first entry for
// the installed app version and ignores later ones.
void HotUpdater::SortUpdateInfo(std::vector<UpdateInfo>& list) {
  std::stable_sort(list.begin(), list.end(), [](const UpdateInfo& a, const UpdateInfo& b) {
    return VersionMgr::CompareVersion(a.appVersion, b.appVersion) > 0;
  });
}

void HotUpdater::CalculateUpdatePackList(const std::vector<UpdateInfo>& list) {
  const std::string& app = VersionMgr::instance().appVersion;
  const std::string& res = VersionMgr::instance().resVersion;
  m_hasNextUpdateBtn = false;
  std::string newest = "0.0.0.0";
  for (const UpdateInfo& entry : list) {
    int toApp = VersionMgr::CompareVersion(entry.appVersion, app);
    if (toApp > 0) {
      m_needFullAppUpdate = true;
      if (VersionMgr::CompareVersion(entry.appVersion, newest) > 0) {
        newest = entry.appVersion;
        m_fullAppUpdateUrl = entry.appUrl;
      }
    } else if (toApp == 0) {
      // Within this loop the flag also means that an entry for the installed app version was
      // already seen.
      if (m_hasNextUpdateBtn) {
        GameLogger::LogWarning("update list: a second entry for app " + entry.appVersion + " is ignored");
        continue;
      }
      m_hasNextUpdateBtn = true;
      for (const PackInfo& pack : entry.updateList) {
        if (VersionMgr::CompareVersion(pack.resVersion, res) <= 0) continue;
        auto same = std::find_if(m_packList.begin(), m_packList.end(), [&](const PackInfo& planned) {
          return VersionMgr::CompareVersion(planned.resVersion, pack.resVersion) == 0;
        });
        if (same != m_packList.end()) {
          GameLogger::LogWarning("update list: a second pack for resources " + pack.resVersion + " is ignored: " +
                                 pack.ToString());
          continue;
        }
        // A bad pack stays in the plan and only the first message is kept; BeginPackDownloads then
        // refuses the whole plan. Packs skipped above are not checked.
        if (engine::Status valid = CheckPackInfo(pack); !valid && m_planError.empty()) {
          m_planError = "update list: " + valid.Error();
        }
        m_sameAppVerResUpdate = true;
        m_packList.push_back(pack);
      }
    }
  }
  // Oldest first, because m_curPackIndex walks the list upwards and each pack moves the resources
  // on to a newer version.
  std::stable_sort(m_packList.begin(), m_packList.end(), [](const PackInfo& a, const PackInfo& b) {
    return VersionMgr::CompareVersion(a.resVersion, b.resVersion) < 0;
  });
}

void HotUpdater::BeginPackDownloads() {
  // Tested here and not while planning, so a bad pack does not block the offer of a full app
  // update.
  if (!m_planError.empty()) {
    Fail(kDataProcessingError, m_planError);
    return;
  }
  m_curPackIndex = 0;
  StartDownloadResPack(false);
}

// Passing false starts the current pack again and keeps its attempt count; true moves to the next
// pack and clears the count.
void HotUpdater::StartDownloadResPack(bool next) {
  if (actionUpdateTipsText) actionUpdateTipsText("Please wait while downloading update pack...");
  if (next) {
    ++m_curPackIndex;
    m_md5Attempts = 0;
  }
  // With two packs, advancing from index 1 gives 2, which equals the size and ends the update.
  if (m_curPackIndex >= static_cast<int>(m_packList.size())) {
    GameLogger::Log("All hot change packages downloaded");
    if (actionAllDownloadDone) actionAllDownloadDone();
    return;
  }
  const PackInfo& pack = m_packList[m_curPackIndex];
  GameLogger::Log("To start downloading: " + pack.ToString());
  m_downloadingInfo.packIndex = m_curPackIndex;
  m_downloadingInfo.totalPackCount = static_cast<int>(m_packList.size());
  m_downloadingInfo.targetDownloadSize = pack.size;
  StartDownloader(pack);
}

// Each attempt needs a new Downloader, as one object serves one download. The attempt is counted
// before Start, so one that fails to open its file counts too.
void HotUpdater::StartDownloader(const PackInfo& pack) {
  ++m_md5Attempts;
  m_downloader = std::make_unique<Downloader>(m_settings.transport);
  try {
    m_downloader->Start(pack);
  } catch (const std::exception& error) {
    // Otherwise Update would go on polling a download that never started.
    m_downloader.reset();
    Fail(kDataProcessingError, error.what());
  }
}

void HotUpdater::Update() {
  if (m_downloader) {
    switch (m_downloader->state()) {
      case Downloader::DownloadState::Ing:
        m_downloadingInfo.curDownloadSize = m_downloader->curDownloadSize();
        if (actionUpdateProgress) {
          actionUpdateProgress(ProgressFraction(m_downloadingInfo.curDownloadSize, m_downloadingInfo.targetDownloadSize));
        }
        break;
      case Downloader::DownloadState::ConnectionError:
        // Released before the callback runs: the callback may call Start to retry, and a reset
        // afterwards would destroy the new downloader.
        m_downloader.reset();
        if (actionShowErrorTips) actionShowErrorTips(kConnectionError);
        break;
      case Downloader::DownloadState::DataProcessingError:
        m_downloader.reset();
        if (actionShowErrorTips) actionShowErrorTips(kDataProcessingError);
        break;
      case Downloader::DownloadState::End:
        // Copied before the downloader goes away, since the last poll in the Ing state may have
        // seen fewer bytes.
        m_downloadingInfo.curDownloadSize = m_downloader->curDownloadSize();
        m_downloader.reset();
        OnDownloadEnd();
        break;
      case Downloader::DownloadState::Ready:
        break;
    }
  }
  // A routine created just above takes its first step in this same frame.
  if (m_onDownloadItr && m_onDownloadItr->Step()) m_onDownloadItr.reset();
}

void HotUpdater::OnDownloadEnd() { m_onDownloadItr = std::make_unique<PackInstallRoutine>(*this); }

// False means the content differs; a read failure throws, so the two cannot be confused. The
// comparison is exact, so md5 must use the letter case that ToHex produces.
bool HotUpdater::CheckMd5(const std::string& filePath, const std::string& md5) {
  engine::Outcome<engine::crypto::Md5Digest> digest = engine::crypto::Md5File(filePath);
  if (!digest) throw std::runtime_error("md5file() fail, error:" + digest.Error());
  bool result = engine::crypto::ToHex(*digest) == md5;
  GameLogger::LogGreen(std::string("MD5校验，ok: ") + (result ? "True" : "False"));
  return result;
}

void HotUpdater::DeleteFile(const std::string& filePath) {
  GameLogger::LogGreen("删除文件：" + filePath);
  // The error code keeps remove from throwing; a missing file or a failed removal passes silently.
  std::error_code ec;
  std::filesystem::remove(filePath, ec);
}

void HotUpdater::DoFullAppUpdate() {
  // The URL comes from the update list, so it is checked before the system is asked to open it.
  if (!IsWebUrl(m_fullAppUpdateUrl)) {
    GameLogger::LogError("app update page refused: \"" + m_fullAppUpdateUrl + "\" is not an http or https URL");
    return;
  }
  m_settings.openUrl(m_fullAppUpdateUrl);
}

// Continues with the planned packs after the user puts off a full app update, making the same
// choice as the end of Start.
void HotUpdater::DoNextTime() {
  if (m_sameAppVerResUpdate) {
    BeginPackDownloads();
  } else if (actionNothongUpdate) {
    actionNothongUpdate();
  }
}

// Stops the writer but keeps the object, so a later Update still reads its final state. An install
// routine in progress is not touched.
void HotUpdater::Dispose() {
  if (m_downloader) m_downloader->Dispose();
}

int64_t HotUpdater::PlannedBytes() const {
  int64_t total = 0;
  // Summed in 64 bits, as two packs of 1500000000 bytes already exceed a signed 32-bit total. A
  // negative size counts as zero, since packs that failed their check are still in the list.
  for (const PackInfo& pack : m_packList) total += std::max<int64_t>(pack.size, 0);
  return total;
}

int64_t HotUpdater::BytesDoneBeforeCurrentPack() const {
  int64_t done = 0;
  // With sizes 100, 200 and 300 and index 2 the result is 300. The second bound matters if the
  // index lies past the end of the list.
  for (int i = 0; i < m_curPackIndex && i < static_cast<int>(m_packList.size()); ++i) {
    done += std::max<int64_t>(m_packList[i].size, 0);
  }
  return done;
}
