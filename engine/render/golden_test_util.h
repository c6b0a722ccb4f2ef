#pragma once
// Rendered pictures against their goldens, PNG files kept in a goldens/ folder beside the
// tests. With ONDREL_UPDATE_GOLDENS set, the picture is written as the golden instead and the
// test is skipped: look at every rewritten picture before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.h"

namespace engine::render::testing {

// Exact by default. Anti-aliased text may move by a shade between builds, which a channel
// tolerance and a few differing pixels absorb; a layout change moves far more.
struct GoldenTolerance {
  int channel = 0;
  int pixels = 0;
};

// Fails, naming the size or the differing pixels, when `actual` is not `golden` within the
// tolerance; the picture is then written to the temp folder as "actual_<golden name>".
// `context` ends the failure text (a draw-list dump, say).
inline void ExpectMatchesGolden(const Image& actual, const std::filesystem::path& golden,
                                GoldenTolerance tolerance = {}, const std::string& context = "") {
  if (std::getenv("ONDREL_UPDATE_GOLDENS")) {
    std::filesystem::create_directories(golden.parent_path());
    ASSERT_TRUE(actual.WritePng(golden)) << golden;
    GTEST_SKIP() << "wrote " << golden;
  }
  auto expected = Image::ReadPng(golden);
  if (!expected) {
    ADD_FAILURE() << expected.Error();
    return;
  }
  const ImageDifference diff = CompareImages(*expected, actual, tolerance.channel);
  if (ImagesMatch(diff, tolerance.pixels)) return;
  const std::filesystem::path out = std::filesystem::temp_directory_path() / ("actual_" + golden.filename().string());
  (void)actual.WritePng(out);
  const std::string what =
      diff.sameSize ? std::to_string(diff.differingPixels) + " pixels differ, first " + diff.firstDifference : diff.firstDifference;
  ADD_FAILURE() << golden.stem().string() << ": " << what << " (actual written to " << out << ")" << context;
}

}  // namespace engine::render::testing
