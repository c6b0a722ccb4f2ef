/*
 * Steps the engine at a fixed rate in real time and takes the pictures the options ask for. Each
 * frame runs in a set order: window events, the before hook, the step, captures, the window, the
 * after hook, then the wait. A closed window, the frame limit or the after hook ends the loop.
 */
#include "apps/client/frame_runner.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "apps/client/first_frame_capture.h"
#include "apps/client/window_view.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "framework/core/app_const.h"

bool RunFrames(const ClientOptions& options, std::ostream& report, const FrameHooks& hooks) {
  const double frameSeconds = 1.0 / AppConst::GameFrameRate;
  std::unique_ptr<WindowView> window;
  if (options.window) {
    auto opened = WindowView::Open();
    if (!opened) {
      report << "client: " << opened.Error() << "\n";
      return false;
    }
    window = std::move(*opened);
  }
  if (window || options.demo || !options.screenshots.empty()) engine::render::InstallFrameRendering();

  bool ok = true;
  std::vector<bool> taken(options.screenshots.size(), false);
  // Without --frames a window ignores the default limit of 1800.
  const bool untilClosed = window && !options.framesGiven;
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(frameSeconds));
  auto due = std::chrono::steady_clock::now();
  for (int frame = 1; untilClosed || frame <= options.frames; ++frame) {
    if (window && !window->PumpEvents()) break;
    if (hooks.before) hooks.before(frame);
    engine::Engine::Step(frameSeconds);
    // The call stands left of "&& ok", so an earlier failure could not skip it.
    if (options.demo && frame == 1) ok = WriteFirstFrameCapture(options.demoDir / "first_frame_capture.png", report) && ok;
    for (size_t i = 0; i < options.screenshots.size(); ++i) {
      const ClientOptions::Screenshot& shot = options.screenshots[i];
      if (shot.frame != frame) continue;
      // Set even if writing fails, so the loop at the end does not report the same picture twice.
      taken[i] = true;
      if (engine::Status written = engine::render::ScreenImage().WritePng(shot.file); written) {
        report << "client: screenshot of frame " << frame << " written to " << shot.file.string() << "\n";
      } else {
        report << "client: screenshot of frame " << frame << " failed: " << written.Error() << "\n";
        ok = false;
      }
    }
    if (window) window->Present();
    if (hooks.after && !hooks.after(frame)) {
      break;
    }
    // Adds to the due time instead of the current time, so a slow frame is made up by shorter
    // waits.
    std::this_thread::sleep_until(due += period);
  }
  for (size_t i = 0; i < taken.size(); ++i) {
    if (taken[i]) continue;
    report << "client: no screenshot of frame " << options.screenshots[i].frame << ": the run ended before it\n";
    ok = false;
  }
  return ok;
}
