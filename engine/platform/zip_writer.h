#pragma once
// Writes a new zip archive (bundles, packs) on libzip. The archive appears at its path only
// when Commit succeeds: it is built beside it under a temporary name and renamed into place.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/platform/outcome.h"

namespace engine {

enum class ZipCompression { Deflate, Store };

class ZipWriter {
 public:
  [[nodiscard]] static Outcome<ZipWriter> Create(const std::filesystem::path& path);

  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  // Without Commit the archive is discarded and nothing is left at the path.
  ~ZipWriter();

  // Names are stored as given; a name already added is an error. Every entry gets the same
  // fixed modification time, so the same inputs give the same archive bytes.
  Status AddBytes(std::string_view name, std::vector<uint8_t> bytes, ZipCompression compression = ZipCompression::Deflate);
  // The file is read during Commit.
  Status AddFile(std::string_view name, const std::filesystem::path& source,
                 ZipCompression compression = ZipCompression::Deflate);
  Status Commit();

 private:
  struct Impl;
  explicit ZipWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
