/*
 * Holds the table of sample screens and turns an entry into a picture. An entry pairs a file stem
 * and harness options with a play function; rendering builds a new harness from those options,
 * runs the function on it and takes the image, and writing saves that image under the stem. No
 * harness is shared between screens, so they can be played in any order.
 */
#include "samples/ui_toolkit/toolkit_screens.h"

#include <vector>

// The play functions are declared here rather than in a header, so a changed signature must be
// changed here as well or linking fails.
void PlayPagedList(engine::testing::UiHarness& ui);
void PlayLoopList(engine::testing::UiHarness& ui);
void PlayTutorialGuide(engine::testing::UiHarness& ui);
void PlayShopGrid(engine::testing::UiHarness& ui);
void PlayInventory(engine::testing::UiHarness& ui);
void PlayPrizeWheel(engine::testing::UiHarness& ui);

std::span<const ToolkitScreen> ToolkitScreens() {
  // One row per sample screen, each played by its own file in this folder.
  static const std::vector<ToolkitScreen> screens = {
      {"paged_list", "a paged banner inside a vertical list, after a page turn and a list scroll", {.screenWidth = 480, .screenHeight = 800}, PlayPagedList},
      {"loop_list", "a 1,000-item loop list scrolled part way", {.screenWidth = 540, .screenHeight = 720}, PlayLoopList},
      {"tutorial_guide", "a tutorial step: the guide mask's hole moved on to the shop after a tap through it",
       {.screenWidth = 960, .screenHeight = 540}, PlayTutorialGuide},
      {"shop_grid", "a shop grid bound by name: two items bought, gold spent, their cards marked sold", {}, &PlayShopGrid},
      {"inventory", "drag and drop: the sword moved to the last slot, the potion sent home, the gem lifted mid-drag",
       {}, &PlayInventory},
      {"prize_wheel", "the prize wheel stopped on its seeded slot, with the reward shown", {}, &PlayPrizeWheel},
  };
  // The span points into a function-local static, so it stays valid after the return.
  return screens;
}

engine::render::Image RenderToolkitScreen(const ToolkitScreen& screen) {
  engine::testing::UiHarness ui(screen.options);
  screen.play(ui);
  // One more frame picks up changes made after a script's last step, such as the prize wheel's
  // result text.
  ui.Step();
  return ui.Render();
}

engine::Outcome<std::filesystem::path> WriteToolkitScreen(const ToolkitScreen& screen,
                                                         const std::filesystem::path& folder) {
  std::filesystem::path file = folder / (std::string(screen.name) + ".png");
  if (engine::Status written = RenderToolkitScreen(screen).WritePng(file); !written) {
    return engine::Fail(file.string() + ": " + written.Error());
  }
  return file;
}
