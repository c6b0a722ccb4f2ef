#pragma once
// Asset bundles as the packer writes them: a zip whose entries are named by asset path
// ("Assets/AssetsPackage/" + the file's path under the source folder, '/' separators),
// in byte order of those names, with no folder entries and a fixed time stamp.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/outcome.h"

namespace bundle_tool {

inline constexpr std::string_view ASSET_PREFIX = "Assets/AssetsPackage/";

struct BundleEntry {
  std::string name;
  uint64_t size = 0;
};

// Packs every regular file under sourceDir (links to files are followed) into output,
// which appears only when complete. Returns the entries in the order written.
[[nodiscard]] engine::Outcome<std::vector<BundleEntry>> PackBundle(const std::filesystem::path& sourceDir,
                                                                   const std::filesystem::path& output);
// The entries of any bundle, in archive order.
[[nodiscard]] engine::Outcome<std::vector<BundleEntry>> ListBundle(const std::filesystem::path& bundle);
// Extracts all entries under outDir by their full names; refuses, before writing anything,
// a bundle with an entry that would land outside outDir.
[[nodiscard]] engine::Outcome<size_t> ExtractBundle(const std::filesystem::path& bundle,
                                                    const std::filesystem::path& outDir);

}  // namespace bundle_tool
