#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace engine {
namespace {

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

FileResult Failure(const std::filesystem::path& path, std::string_view step, int err) {
  return {path, std::string(step) + " failed for " + path.string() + ": " + ErrnoText(err)};
}

bool WriteAll(int fd, const std::byte* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

FileResult WriteFileAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::string tempFileName(".");
  tempFileName.append(path.filename().string()).append(".tmp-XXXXXX");
  std::string pattern = (folder / tempFileName).string();
  std::vector<char> tempName(pattern.begin(), pattern.end());
  tempName.push_back('\0');

  int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
  if (fd < 0) return Failure(path, "creating a temporary file", errno);
  auto Abandon = [&](std::string_view step) {
    int err = errno;
    ::close(fd);
    ::unlink(tempName.data());
    return Failure(path, step, err);
  };
  // mkstemp makes the file 0600: keep the mode of the file being replaced, else 0644.
  struct stat existing{};
  mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  if (::fchmod(fd, mode) != 0) return Abandon("setting the mode");
  if (!WriteAll(fd, bytes.data(), bytes.size())) return Abandon("writing");
  if (::fsync(fd) != 0) return Abandon("flushing");
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tempName.data());
    return Failure(path, "closing", err);
  }
  if (::rename(tempName.data(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tempName.data());
    return Failure(path, "renaming into place", err);
  }
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return Failure(path, "opening the folder to flush it", errno);
  int syncResult = ::fsync(dirFd);
  int err = errno;
  ::close(dirFd);
  if (syncResult != 0) return Failure(path, "flushing the folder", err);
  return {path, {}};
}

FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
  return WriteFileAtomically(path, std::as_bytes(std::span(text.data(), text.size())));
}

FileReadResult ReadWholeFile(const std::filesystem::path& path) {
  FileReadResult result{path, {}, {}};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = "opening " + path.string() + " failed: " + ErrnoText(errno);
    return result;
  }
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.error = "reading " + path.string() + " failed: " + ErrnoText(errno);
      break;
    }
    if (got == 0) break;
    result.bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return result;
}

}  // namespace engine
