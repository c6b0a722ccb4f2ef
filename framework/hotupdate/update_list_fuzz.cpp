// Reads arbitrary text as an update list and plans from it as the planner does: nothing may
// raise, and every planned pack either passes its check or leaves a plan error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/log/log.h"
#include "engine/platform/data_paths.h"
#include "framework/hotupdate/hot_updater.h"
#include "framework/hotupdate/version_mgr.h"

namespace {

class NoTransport : public UpdateTransport {
 public:
  FetchedText FetchText(const std::string&, int) override { return {kConnectionError, 0, "offline", {}}; }
  OpenedStream OpenStream(const std::string&, std::optional<int64_t>, int) override {
    return {kConnectionError, 0, "offline", false, nullptr};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetTerminalOutput(false),
                       engine::DataPaths::SetCurrent({"/nonexistent/w", "/nonexistent/p", "/nonexistent/b"}), true);
  (void)quiet;
  engine::Outcome<std::vector<UpdateInfo>> list =
      ParseUpdateList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list) return 0;
  VersionMgr::instance().appVersion = "1.0.0.0";
  VersionMgr::instance().resVersion = "1.0.0.2";
  HotUpdateSettings settings;
  settings.transport = std::make_shared<NoTransport>();
  settings.baseUrl = "http://127.0.0.1:1/";
  settings.publicKeyHex = "";
  HotUpdater updater(settings);
  updater.SortUpdateInfo(*list);
  updater.CalculateUpdatePackList(*list);
  for (size_t i = 1; i < updater.m_packList.size(); ++i) {
    if (VersionMgr::CompareVersion(updater.m_packList[i - 1].resVersion, updater.m_packList[i].resVersion) >= 0) std::abort();
  }
  // A plan with a pack that fails its check must not start downloading (its md5 would become
  // a file name).
  bool allValid = true;
  for (const PackInfo& pack : updater.m_packList) allValid = allValid && CheckPackInfo(pack).Ok();
  if (!allValid) {
    updater.DoNextTime();
    if (updater.m_downloader) std::abort();
  }
  return 0;
}
