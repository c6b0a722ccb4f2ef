#pragma once
// Extracts zip entries under a folder (hot-update packs, bundle tools) without ever writing
// outside it, and without leaving a half-written file where a good one was.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/outcome.h"
#include "engine/platform/zip_reader.h"

namespace engine {

struct ZipExtractProgress {
  size_t entriesDone = 0;
  size_t entriesTotal = 0;
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;
};
// Called after each large piece and after each entry, on the extracting thread.
using ZipExtractProgressCallback = std::function<void(const ZipExtractProgress&)>;

struct ZipExtractStats {
  size_t files = 0;
  size_t directories = 0;
  uint64_t bytes = 0;
};

// The entry's path relative to the folder, '/'-separated, with "." and inner ".." resolved.
// Backslashes count as separators (archivers on Windows write them). Fails, naming the entry,
// for an empty or absolute name, a drive prefix, a NUL byte, or a path that leads out of the
// folder. Empty result: the entry names the folder itself.
[[nodiscard]] Outcome<std::string> ZipEntryRelativePath(std::string_view entryName);

// Where the entry would be written under folder, or why it may not be: the checks above, a
// symlink entry, and a final check of the normalised path against the folder plus a
// trailing separator.
[[nodiscard]] Outcome<std::filesystem::path> ZipEntryTarget(const std::filesystem::path& folder, const ZipEntry& entry);

// Extracts one entry (creating folders as needed, overwriting silently). A file is written to
// a temporary name beside its target and renamed over it only once complete.
// The entry must fit the per-entry limits.
Status ExtractZipEntry(const ZipReader& reader, size_t index, const std::filesystem::path& folder,
                       const ZipExtractProgressCallback& progress = {}, const ZipLimits& limits = {});

// Checks every entry first, so an archive with one escaping entry, one entry over the limits
// or a total over limits.maxTotalBytes writes nothing at all; then extracts all entries in
// archive order.
[[nodiscard]] Outcome<ZipExtractStats> ExtractZip(const ZipReader& reader, const std::filesystem::path& folder,
                                                  const ZipExtractProgressCallback& progress = {},
                                                  const ZipLimits& limits = {});

}  // namespace engine
