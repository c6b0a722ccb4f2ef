#pragma once
// Files for tests and benchmarks: whole files read and written, and a fresh temporary folder
// per object. A missing file reads as empty, so the assertion that follows shows what was
// expected instead of stopping at the read.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace engine::testing {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first.
inline void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// "<temp>/<stem>-XXXXXX", made unique by mkdtemp and removed with everything in it when the
// object goes, so parallel test processes never share a folder.
class TempDir {
 public:
  explicit TempDir(const std::string& stem = "test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder from " + pattern);
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }
  // Writes bytes to a file below the folder; returns its path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const {
    WriteText(m_path / relative, bytes);
    return m_path / relative;
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace engine::testing
