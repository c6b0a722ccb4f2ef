// Every sample screen against its golden, byte for byte (engine/render/golden_test_util.h).

#include "samples/ui_toolkit/toolkit_screens.h"

#include <gtest/gtest.h>

#include "engine/render/golden_test_util.h"

namespace {

class ToolkitScreenTest : public ::testing::TestWithParam<ToolkitScreen> {};

TEST_P(ToolkitScreenTest, MatchesItsGoldenByteForByte) {
  const ToolkitScreen& screen = GetParam();
  // The golden is found by the screen's name, so renaming a screen means renaming its golden file
  // too.
  engine::render::testing::ExpectMatchesGolden(
      RenderToolkitScreen(screen), std::filesystem::path(TOOLKIT_GOLDENS_DIR) / (std::string(screen.name) + ".png"));
}

// The screen's name becomes the test's suffix, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Screens, ToolkitScreenTest, ::testing::ValuesIn(ToolkitScreens().begin(), ToolkitScreens().end()),
                         [](const auto& info) { return std::string(info.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ToolkitScreenTest);

}  // namespace
