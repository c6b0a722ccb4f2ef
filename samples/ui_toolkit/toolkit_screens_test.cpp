// Every sample screen against its golden, byte for byte. Set ONDREL_UPDATE_GOLDENS=1 to write
// them anew (then look at every picture before committing it).

#include "samples/ui_toolkit/toolkit_screens.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/render/image.h"

namespace {

class ToolkitScreenTest : public ::testing::TestWithParam<ToolkitScreen> {};

TEST_P(ToolkitScreenTest, MatchesItsGoldenByteForByte) {
  const ToolkitScreen& screen = GetParam();
  const std::filesystem::path golden = std::filesystem::path(TOOLKIT_GOLDENS_DIR) / (std::string(screen.name) + ".png");
  if (std::getenv("ONDREL_UPDATE_GOLDENS")) {
    ASSERT_TRUE(WriteToolkitScreen(screen, golden.parent_path()));
    GTEST_SKIP() << "wrote " << golden;
  }
  auto expected = engine::render::Image::ReadPng(golden);
  ASSERT_TRUE(expected) << expected.Error();
  const engine::render::Image actual = RenderToolkitScreen(screen);
  const engine::render::ImageDifference diff = engine::render::CompareImages(*expected, actual);
  if (!engine::render::ImagesMatch(diff)) {
    const auto out = std::filesystem::temp_directory_path() / (std::string("actual_") + screen.name + ".png");
    (void)actual.WritePng(out);
    FAIL() << screen.name << ": " << diff.differingPixels << " pixels differ, first " << diff.firstDifference
           << " (actual written to " << out << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolkitScreenTest, ::testing::ValuesIn(ToolkitScreens().begin(), ToolkitScreens().end()),
                         [](const auto& info) { return std::string(info.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ToolkitScreenTest);

}  // namespace
