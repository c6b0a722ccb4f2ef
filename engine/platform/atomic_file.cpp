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

Outcome<AtomicFileWriter> AtomicFileWriter::Open(const std::filesystem::path& target) {
  std::string temp = TempPathBeside(target);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail("cannot create " + temp + ": " + std::strerror(errno));
  return AtomicFileWriter(target, std::move(temp), fd);
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : m_target(std::move(other.m_target)), m_tempPath(std::move(other.m_tempPath)), m_fd(other.m_fd) {
  other.m_fd = -1;
  other.m_tempPath.clear();
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
}

Status AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
  if (m_fd < 0) return Fail("cannot write " + m_target.string() + ": already finished");
  while (!bytes.empty()) {
    ssize_t put = ::write(m_fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      std::string reason = std::strerror(errno);
      Discard();
      return Fail("cannot write " + m_target.string() + ": " + reason);
    }
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
  return {};
}

Status AtomicFileWriter::Commit() {
  if (m_fd < 0) return Fail("cannot write " + m_target.string() + ": already finished");
  int closed = ::close(m_fd);
  m_fd = -1;
  if (closed != 0 || std::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    Discard();
    return Fail("cannot replace " + m_target.string() + ": " + reason);
  }
  m_tempPath.clear();
  return {};
}

Status WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  auto writer = AtomicFileWriter::Open(path);
  if (!writer) return Fail(writer.Error());
  if (Status written = writer->Write(bytes); !written) return written;
  return writer->Commit();
}

}  // namespace engine
