/*
 * Replaces files whole and reads them whole. Open creates a uniquely named file beside the target,
 * Write adds to it, and Commit flushes, closes and renames it over the target. A failure before
 * the rename, or destruction without Commit, ends in Discard, which deletes the temporary file. A
 * negative m_fd marks a finished writer, and an empty m_tempPath means there is nothing to delete.
 */
#include "engine/platform/atomic_file.h"
#include "engine/platform/atomic_file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

AtomicFileCalls& CurrentAtomicFileCalls() {
  static AtomicFileCalls s_calls{&::write, &::fsync, &::close, &std::rename};
  return s_calls;
}

std::string TempPathBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> s_counter{0};
  // The process id separates processes and the counter separates calls within one:
  // f.txt.part-1234-0, then f.txt.part-1234-1. The name stays in the target's folder because
  // rename cannot cross file systems.
  return target.string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
}

Outcome<AtomicFileWriter> AtomicFileWriter::Open(const std::filesystem::path& target, Durability durability) {
  std::string temp = TempPathBeside(target);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail("cannot create " + temp + ": " + std::strerror(errno));
  struct stat existing {};
  // Takes over the permission bits of an existing regular file; fchmod is not cut by the umask, as
  // the mode given to open is. A new target keeps the mode from open.
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
  return AtomicFileWriter(target, std::move(temp), fd, durability);
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_tempPath(std::move(other.m_tempPath)),
      m_fd(other.m_fd),
      m_durability(other.m_durability) {
  // Emptied so that the destructor of other neither closes the descriptor nor deletes the file now
  // owned here.
  other.m_fd = -1;
  other.m_tempPath.clear();
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (m_fd >= 0) CurrentAtomicFileCalls().close(m_fd);
  m_fd = -1;
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
}

Status AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
  if (m_fd < 0) return Fail("cannot write " + m_target.string() + ": already finished");
  while (!bytes.empty()) {
    ssize_t put = CurrentAtomicFileCalls().write(m_fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      // Taken before Discard, whose close and unlink can change errno.
      std::string reason = std::strerror(errno);
      Discard();
      return Fail("cannot write " + m_target.string() + ": " + reason);
    }
    // write may accept only part: when 4096 of 10000 bytes go, 5904 remain for the next round.
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
  return {};
}

Status AtomicFileWriter::Commit() {
  if (m_fd < 0) return Fail("cannot write " + m_target.string() + ": already finished");
  const AtomicFileCalls& calls = CurrentAtomicFileCalls();
  // After a failed fsync m_fd is still open, so Discard closes it; once close has run it is -1 and
  // Discard leaves it alone. The condition below stops at the first failure, so errno belongs to
  // that step and rename does not run after one.
  bool flushed = m_durability == Durability::RenameOnly || calls.fsync(m_fd) == 0;
  int closed = -1;
  if (flushed) {
    closed = calls.close(m_fd);
    // The descriptor is gone even when close reports an error; closing it again could close
    // a file another thread has just opened under the same number.
    m_fd = -1;
  }
  if (!flushed || closed != 0 || calls.rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    Discard();
    return Fail("cannot replace " + m_target.string() + ": " + reason);
  }
  // The temporary name is gone after the rename. An error from here on concerns only the folder
  // flush: the target already holds the new contents.
  m_tempPath.clear();
  if (m_durability == Durability::Flushed) {
    // The rename lives in the folder; flush it too so the new name survives a power cut.
    std::filesystem::path folder = m_target.parent_path().empty() ? "." : m_target.parent_path();
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int synced = dirFd >= 0 ? ::fsync(dirFd) : -1;
    std::string reason = std::strerror(errno);
    if (dirFd >= 0) ::close(dirFd);
    if (synced != 0) return Fail("cannot flush the folder of " + m_target.string() + ": " + reason);
  }
  return {};
}

Status WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  auto writer = AtomicFileWriter::Open(path);
  if (!writer) return Fail(writer.Error());
  if (Status written = writer->Write(bytes); !written) return written;
  return writer->Commit();
}

Status WriteFileAtomic(const std::filesystem::path& path, std::string_view text) {
  return WriteFileAtomic(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Reads until read returns 0 and does not ask for the size first, so a file that grows meanwhile
// is no special case.
Outcome<std::string> ReadWholeFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open " + path.string() + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::string reason = std::strerror(errno);
      ::close(fd);
      return Fail("cannot read " + path.string() + ": " + reason);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace engine
