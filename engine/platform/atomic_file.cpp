#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

std::string TempPathBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> s_counter{0};
  return target.string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
}

Status WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::string temp = TempPathBeside(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail("cannot create " + temp + ": " + std::strerror(errno));
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      std::string reason = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail("cannot write " + path.string() + ": " + reason);
    }
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
  if (::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return Fail("cannot replace " + path.string() + ": " + reason);
  }
  return {};
}

}  // namespace engine
