#pragma once
// Whole-file writes that a crash or a failed write cannot leave half done: the bytes go to a
// temporary file in the same folder, which is flushed to disk and then renamed over the
// target, and the folder is flushed so the rename itself survives a power cut. Readers see
// either the old file or the new one, never a mix.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct [[nodiscard]] FileResult {
  std::filesystem::path path;  // the file the operation was about
  std::string error;           // empty on success: what failed, with the errno text
  bool Ok() const { return error.empty(); }
};

// Replaces (or creates) path with bytes. The folder must exist. On failure the old file is
// untouched and no temporary file is left behind.
FileResult WriteFileAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes);
FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// Reads a whole file.
struct [[nodiscard]] FileReadResult {
  std::filesystem::path path;
  std::string bytes;
  std::string error;
  bool Ok() const { return error.empty(); }
};
FileReadResult ReadWholeFile(const std::filesystem::path& path);

}  // namespace engine
