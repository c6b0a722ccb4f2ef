#pragma once
// Read-only access to a zip archive (bundles, hot-update packs) on libzip.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/outcome.h"

namespace engine {

struct ZipEntry {
  size_t index = 0;            // position in the archive's central directory
  std::string name;            // as stored, UTF-8; '/' separators unless the archiver erred
  uint64_t size = 0;           // uncompressed size as the archive states it
  uint64_t compressedSize = 0;
  bool isDirectory = false;    // name ends with '/'
  bool isSymlink = false;      // Unix symlink entry: its data is a link target, never a file
};

// How far an archive from outside may inflate, sized for a phone. Sizes are the ones the
// archive states; reading checks the data against them, so a lying entry fails too.
struct ZipLimits {
  uint64_t maxEntryBytes = 256ull << 20;  // one entry, uncompressed
  uint64_t maxTotalBytes = 2ull << 30;    // every entry of one extraction together
  // Uncompressed : compressed, checked for entries above ratioFloorBytes: deflate of real
  // game data stays well below it, a zip bomb's entries come near deflate's 1032 : 1. The
  // floor lets small repetitive files (padding, silence, test data) through.
  uint64_t maxRatio = 200;
  uint64_t ratioFloorBytes = 16ull << 20;
};

// Fails, naming the entry and the limit, when the entry's size or ratio exceeds the limits.
Status CheckZipEntryLimits(const ZipEntry& entry, const std::string& archiveLabel, const ZipLimits& limits = {});

// Not thread-safe: one reader serves one thread at a time (libzip keeps shared state).
class ZipReader {
 public:
  // Entries larger than this are not read into memory unless the caller asks for more.
  static constexpr uint64_t DEFAULT_MAX_READ = ZipLimits{}.maxEntryBytes;

  [[nodiscard]] static Outcome<ZipReader> OpenFile(const std::filesystem::path& path);
  // The reader keeps the bytes. label names the archive in error texts.
  [[nodiscard]] static Outcome<ZipReader> OpenBytes(std::vector<uint8_t> bytes, std::string label = "zip in memory");

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  const std::string& Label() const;
  // In central-directory order.
  const std::vector<ZipEntry>& Entries() const;
  // Exact, case-sensitive name; null when absent.
  const ZipEntry* Find(std::string_view name) const;

  // Whole entries into memory; an entry above maxSize, or past the default ratio limit, is
  // refused before anything is allocated.
  [[nodiscard]] Outcome<std::vector<uint8_t>> Read(std::string_view name, uint64_t maxSize = DEFAULT_MAX_READ) const;
  [[nodiscard]] Outcome<std::vector<uint8_t>> ReadAt(size_t index, uint64_t maxSize = DEFAULT_MAX_READ) const;
  // Streams the entry's bytes to sink in large pieces; stops at the first failing sink call.
  // A stored size or CRC that does not match the data is an error.
  using Sink = std::function<Status(std::span<const uint8_t>)>;
  Status Stream(size_t index, const Sink& sink) const;

 private:
  struct Impl;
  explicit ZipReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
