#pragma once
// Runs one hot update: fetches the update list, decides between a full app update and the
// resource packs the installed resources lack, downloads each pack with resume, verifies it by
// MD5, installs it into "<writable>/update/" and records the new resource version. It reports
// through seven callbacks (each called only when set) and is driven by Update once per frame.
// Main thread only; the downloader's writer thread is reached through its state and count.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/web_options.h"
#include "framework/hotupdate/downloader.h"
#include "framework/hotupdate/update_info.h"
#include "framework/hotupdate/update_transport.h"

class PackInstallRoutine;

// What the planner needs from its surroundings; the defaults are the process's own.
struct HotUpdateSettings {
  std::shared_ptr<UpdateTransport> transport;  // null: the engine's web requests
  std::string baseUrl;                         // empty: AppConst's, by debug mode
  bool isNoDeveloper = true;                   // false: developer build, nothing is fetched
  // Ed25519 key (64 hex digits) the list must be signed with; nullopt: the built-in one,
  // empty: unsigned lists are accepted.
  std::optional<std::string> publicKeyHex;
  std::function<void(const std::string& url)> openUrl;  // null: the system's URL handler
};

class HotUpdater {
 public:
  static constexpr int LIST_TIMEOUT_MS = 10000;
  static constexpr int MAX_MD5_ATTEMPTS = 3;

  explicit HotUpdater(HotUpdateSettings settings = {});
  ~HotUpdater();

  std::function<void()> actionForceFullAppUpdate;
  std::function<void()> actionWeakFullAppUpdate;
  std::function<void()> actionNothongUpdate;
  std::function<void()> actionAllDownloadDone;
  std::function<void(int)> actionShowErrorTips;
  std::function<void(const std::string&)> actionUpdateTipsText;
  std::function<void(float)> actionUpdateProgress;

  DownloadingInfo m_downloadingInfo;
  bool m_needFullAppUpdate = false;
  bool m_hasNextUpdateBtn = true;
  std::string m_fullAppUpdateUrl;
  bool m_sameAppVerResUpdate = false;
  std::vector<PackInfo> m_packList;
  std::unique_ptr<Downloader> m_downloader;
  std::unique_ptr<PackInstallRoutine> m_onDownloadItr;
  int m_curPackIndex = 0;

  // Installs the certificate check of the process's HTTPS connections.
  void Init();
  // Plans the update and starts it; also the retry. Never throws.
  void Start();
  void Update();
  void DoFullAppUpdate();
  void DoNextTime();
  void Dispose();

  // Empty on failure, after the error callback.
  std::optional<std::vector<UpdateInfo>> ReqUpdateInfo();
  // Newest app version first; stable, so the first listed of equal versions stays first.
  void SortUpdateInfo(std::vector<UpdateInfo>& list);
  void CalculateUpdatePackList(const std::vector<UpdateInfo>& list);
  void StartDownloadResPack(bool next);
  void OnDownloadEnd();
  // Throws std::runtime_error "md5file() fail, error:..." when the file cannot be read.
  bool CheckMd5(const std::string& filePath, const std::string& md5);
  void DeleteFile(const std::string& filePath);
  // The process-wide check of HTTPS certificates that failed verification: only a chain
  // whose sole problem is an unknown revocation status passes; never a wrong host name.
  static bool MyRemoteCertificateValidationCallback(const engine::net::CertificateProblem& problem);

  // Bytes of the current pack and of all planned packs, for progress lines.
  int64_t PlannedBytes() const;
  int64_t BytesDoneBeforeCurrentPack() const;

 private:
  friend class PackInstallRoutine;
  void Fail(int code, const std::string& error);
  void BeginPackDownloads();
  void StartDownloader(const PackInfo& pack);

  HotUpdateSettings m_settings;
  std::string m_planError;  // set when a planned pack failed its check
  int m_md5Attempts = 0;    // consecutive downloads of the current pack
};
