#pragma once
// Replacing files whole: write beside the target under a temporary name, then rename over it,
// so a reader (or a crash) sees the old file or the new one, never a half-written one. By
// default the file is flushed to disk before the rename and the folder after it, so the new
// file also survives a power cut; the target's permission bits are kept.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/outcome.h"

namespace engine {

// A name in the target's folder that no other writer in any process uses.
std::string TempPathBeside(const std::filesystem::path& target);

// Writes a file in pieces; the target changes only at Commit. Without Commit, or after a
// failed Write, the temporary file is removed and the target is left as it was.
enum class Durability {
  Flushed,     // fsync of the file before the rename and of the folder after it
  RenameOnly,  // atomic for readers, not across a power cut: for bulk writes that sync once
};

class AtomicFileWriter {
 public:
  [[nodiscard]] static Outcome<AtomicFileWriter> Open(const std::filesystem::path& target,
                                                      Durability durability = Durability::Flushed);

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
  ~AtomicFileWriter();

  Status Write(std::span<const uint8_t> bytes);
  Status Commit();

 private:
  AtomicFileWriter(std::filesystem::path target, std::string tempPath, int fd, Durability durability)
      : m_target(std::move(target)), m_tempPath(std::move(tempPath)), m_fd(fd), m_durability(durability) {}
  void Discard();

  std::filesystem::path m_target;
  std::string m_tempPath;
  int m_fd = -1;
  Durability m_durability;
};

Status WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view text);

// A whole file; the reason names the path.
[[nodiscard]] Outcome<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace engine
