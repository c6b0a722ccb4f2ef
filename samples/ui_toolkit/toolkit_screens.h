#pragma once
// The sample screens of the UI toolkit: each builds its screen on a fresh UI harness and plays
// a short scripted input (taps, drags, fixed-dt frames), so that what is left on screen shows
// the widget at work. The demo writes them as PNG; the tests compare them with goldens.
// Main thread.

#include <filesystem>
#include <span>

#include "engine/platform/outcome.h"
#include "engine/render/image.h"
#include "engine/testing/ui_harness.h"

struct ToolkitScreen {
  // The picture's file stem: "<name>.png".
  const char* name;
  // One line for the demo's report.
  const char* what;
  engine::testing::UiHarness::Options options;
  void (*play)(engine::testing::UiHarness& ui);
};

std::span<const ToolkitScreen> ToolkitScreens();

// The screen played on its own harness and rendered.
engine::render::Image RenderToolkitScreen(const ToolkitScreen& screen);
// Writes folder/<name>.png.
[[nodiscard]] engine::Outcome<std::filesystem::path> WriteToolkitScreen(const ToolkitScreen& screen,
                                                                       const std::filesystem::path& folder);
