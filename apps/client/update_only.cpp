/*
 * Runs the hot update without a game around it and turns its result into an exit status. The
 * paths, resource folder, log and version data are set up first, because the updater works from
 * them. The updater reports through callbacks that write to local variables, and a loop calls its
 * Update until one of them sets the exit code. While a pack downloads, the loop also feeds a meter
 * and prints its text at a limited rate.
 */
#include "apps/client/update_only.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <ostream>
#include <thread>

#include "engine/assets/resources.h"
#include "engine/log/log.h"
#include "engine/net/web_options.h"
#include "engine/platform/clock.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/hotupdate/download_meter.h"
#include "framework/hotupdate/hot_updater.h"
#include "framework/hotupdate/version_mgr.h"

namespace {

// One updating line on a terminal; a line a second otherwise, so CI logs stay readable.
class ProgressPrinter {
 public:
  explicit ProgressPrinter(std::ostream& out) : m_out(out), m_terminal(::isatty(STDOUT_FILENO) == 1) {}

  // The first line is shown at once; later ones are dropped until 100 ms (terminal) or 1 s
  // (otherwise) have passed since the last one shown. A dropped line is not kept for later.
  void Show(const std::string& line, int64_t nowNs) {
    int64_t interval = m_terminal ? 100'000'000 : 1'000'000'000;
    if (m_shown && nowNs - m_lastNs < interval) return;
    m_shown = true;
    m_lastNs = nowNs;
    if (m_terminal) {
      // The carriage return and the erase-to-end-of-line code redraw in place, so a short line
      // leaves no tail of a longer one.
      m_out << "\r\x1b[K" << line << std::flush;
      m_open = true;
    } else {
      m_out << line << "\n" << std::flush;
    }
  }
  // Moves off the line that Show redraws in place, so the summary starts on a fresh one. It does
  // nothing when the output is not a terminal, as those lines are already ended.
  void EndLine() {
    if (m_open) m_out << "\n";
    m_open = false;
  }

 private:
  std::ostream& m_out;
  bool m_terminal;
  bool m_shown = false;
  bool m_open = false;
  int64_t m_lastNs = 0;
};

}  // namespace

int RunUpdateOnly(const ClientOptions& options, std::ostream& out, std::ostream& err) {
  engine::DataPaths::SetCurrent(options.paths);
  engine::Resources::SetFolder(options.paths.builtin);
  engine::Log::SetTerminalOutput(options.verbose);
  GameLogger::Init(options.paths.writable.string());
  if (!options.caFile.empty()) engine::net::WebSettings::SetExtraCaFile(options.caFile.string());

  VersionMgr& versions = VersionMgr::instance();
  try {
    versions.Init();
  } catch (const std::exception& error) {
    err << "client: " << error.what() << " (give --builtin-dir with a version.json)\n";
    return 1;
  }
  // Taken before the update, because resVersion is read again at the end to report both the old
  // and the new version.
  std::string startVersion = versions.resVersion;

  HotUpdateSettings settings;
  settings.baseUrl = options.webUrl.ends_with('/') ? options.webUrl : options.webUrl + "/";
  settings.isNoDeveloper = true;
  HotUpdater updater(settings);
  // Any negative value means still running; the loop below ends once a callback stores a status of
  // 0 or more.
  int exitCode = -1;
  std::string outcome;
  updater.actionNothongUpdate = [&] { exitCode = 0; };
  updater.actionAllDownloadDone = [&] { exitCode = 0; };
  updater.actionShowErrorTips = [&](int code) { exitCode = code; };
  updater.actionForceFullAppUpdate = [&] {
    outcome = "a full app update is required: " + updater.m_fullAppUpdateUrl;
    exitCode = 1;
  };
  // An optional app update does not end the run: the offer is printed and the updater is told to
  // go on with the resources.
  updater.actionWeakFullAppUpdate = [&] {
    out << "a newer app is offered (" << updater.m_fullAppUpdateUrl << "); updating the resources of this one\n";
    updater.DoNextTime();
  };
  updater.actionUpdateTipsText = [&](const std::string& text) {
    if (options.verbose) out << text << "\n";
  };

  out << "update server " << settings.baseUrl << ", app " << versions.appVersion << ", resources " << startVersion
      << "\n";
  DownloadMeter meter;
  ProgressPrinter printer(out);
  updater.Init();
  updater.Start();
  while (exitCode < 0) {
    int64_t now = engine::MonotonicNanoseconds();
    // Sampled before Update, which drops a finished downloader with its last count.
    if (updater.m_downloader) {
      // Finished packs plus the current one, so progress runs across the whole plan and does not
      // restart at zero with each pack.
      int64_t done = updater.BytesDoneBeforeCurrentPack() + updater.m_downloader->curDownloadSize();
      meter.Sample(done, updater.PlannedBytes(), now);
      printer.Show("pack " + std::to_string(updater.m_curPackIndex + 1) + "/" + std::to_string(updater.m_packList.size()) +
                       ": " + meter.Text(),
                   now);
    }
    updater.Update();
    // Waits longer while a downloader exists, since there is little to do but poll it; the other
    // steps follow each other after 1 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(updater.m_downloader ? 10 : 1));
  }
  printer.EndLine();

  if (exitCode == 0) {
    std::string packs;
    for (const PackInfo& pack : updater.m_packList) {
      packs += (packs.empty() ? "" : ", ") + pack.resVersion + " (" + LowerAscii(pack.md5) + ", " +
               DownloadMeter::Bytes(pack.size) + ")";
    }
    out << "resources current: " << versions.resVersion << " (was " << startVersion << "); packs installed: "
        << (packs.empty() ? "none" : packs) << "; bytes moved: " << meter.Moved() << "\n";
  } else {
    // Only the forced app update fills in its own text; other failures are reported by their code.
    err << "client: " << (outcome.empty() ? "update failed with code " + std::to_string(exitCode) : outcome) << "\n";
  }
  return exitCode;
}
