/*
 * Looks at the launch's live objects after each frame and reports a milestone when it is first
 * seen, so the launch needs no hooks for it. The flags and the -1 frame numbers are the memory
 * between calls and keep one-time lines from repeating. Screens go through WriteScreen, and the
 * start button's tap is queued in the InputScript passed in.
 */
#include "apps/client/launch_watch.h"

#include "engine/render/image.h"
#include "engine/render/render_texture.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/launch/hot_update_panel.h"
#include "framework/launch/loading_ui.h"
#include "framework/scripthost/hot_fix_mgr.h"

namespace {

constexpr const char* START_BUTTON = "Canvas/LoadPanel(Clone)/startButton";

HotUpdatePanel* Panel() { return engine::FindObjectOfType<HotUpdatePanel>(true); }

}  // namespace

LaunchWatch::LaunchWatch(std::filesystem::path screensDir, InputScript& input, std::ostream& report)
    : m_screensDir(std::move(screensDir)), m_input(input), m_report(report) {}

void LaunchWatch::WriteScreen(const char* name, const char* what, int frame) {
  if (m_screensDir.empty()) return;
  std::filesystem::path file = m_screensDir / name;
  if (engine::Status written = engine::render::ScreenImage().WritePng(file); !written) {
    m_report << "client: the " << what << " screen was not written: " << written.Error() << "\n";
    // Never set back to true, so one failed picture marks the whole run, while the launch itself
    // carries on.
    screensOk = false;
    return;
  }
  m_report << "client: " << what << " (frame " << frame << ") written to " << file.string() << "\n";
}

void LaunchWatch::AfterFrame(int frame) {
  if (HotUpdatePanel* panel = Panel()) {
    const HotUpdater* updater = panel->m_hotUpdater.get();
    // Progress is per pack: a pack between a third and four fifths in shows a bar that is
    // neither empty nor full.
    const float progress = panel->m_progressSlider ? panel->m_progressSlider->Value() : 0;
    // Progress is sampled once per frame, so a pack that jumps from 0.25 to 0.85 gives no picture;
    // the flag stays unset and a later pack can still supply one.
    if (!m_downloadShot && updater != nullptr && updater->m_downloader != nullptr && progress >= 0.3f && progress <= 0.8f) {
      m_downloadShot = true;
      WriteScreen("update_panel.png", "update panel mid-download", frame);
    }
    if (!m_finishReported && panel->Finished()) {
      m_finishReported = true;
      const size_t packs = updater != nullptr ? updater->m_packList.size() : 0;
      m_report << "client: resources current at " << VersionMgr::instance().resVersion << " at frame " << frame << " ("
               << (packs == 0 ? std::string("nothing to update") : std::to_string(packs) + " packs installed") << ")\n";
    }
    const bool error = panel->m_errorTipsDlg && panel->m_errorTipsDlg->ActiveInHierarchy();
    // Counts changes from hidden to shown: a dialog visible for 40 frames is one error, and the
    // same dialog closed and shown again is a second.
    if (error && !m_errorShown) {
      ++errorsShown;
      m_report << "client: the update panel shows an error (frame " << frame << "): "
               << (panel->m_errorText ? panel->m_errorText->GetText() : std::string("?")) << "\n";
    }
    m_errorShown = error;
  }
  LoadingUI* start = engine::FindObjectOfType<LoadingUI>(true);
  if (startPanelFrame < 0 && start != nullptr && start->startButton && start->startButton->GetSceneObject()->ActiveInHierarchy()) {
    startPanelFrame = frame;
    m_report << "client: start panel shown at frame " << frame << "\n";
    WriteScreen("start_panel.png", "start panel", frame);
    // This frame has already stepped, so the press is queued for the next one and its lift for the
    // one after.
    if (!m_screensDir.empty()) m_input.TapObject(START_BUTTON, frame + 1, m_report);
  }
  HotFixMgr* host = engine::FindObjectOfType<HotFixMgr>(true);
  if (gameStartFrame < 0 && host != nullptr && host->_isGameStart) {
    gameStartFrame = frame;
    // Being the else branch, this cannot run on the frame that sets gameStartFrame; the picture is
    // taken on a later frame, once the start panel is gone or inactive.
    m_report << "client: the script's Init completed at frame " << frame << "\n";
  } else if (gameStartFrame >= 0 && !m_gameShot && (start == nullptr || !start->GetSceneObject()->ActiveInHierarchy())) {
    // The frame after the start panel went away is the game's own.
    m_gameShot = true;
    WriteScreen("game_first_frame.png", "game's first frame", frame);
  }
}
