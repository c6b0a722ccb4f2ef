#include "framework/core/log_file_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/core/text_tail.h"

namespace {
// A handler that logs (the failure report) re-enters on the same thread; it must not take
// the writer's lock again.
thread_local bool t_writing = false;

constexpr std::string_view DROPPED_PREFIX = "[log file writer: ";
}  // namespace

LogFileWriter::LogFileWriter(std::string path, Clock clock) : m_path(std::move(path)), m_clock(std::move(clock)) {}

size_t LogFileWriter::PendingBytes() const {
  std::lock_guard lock(m_mutex);
  return m_pending.size();
}

void LogFileWriter::Write(const std::string& text, const std::string& stackTrace, engine::LogType type) {
  if (t_writing) return;
  t_writing = true;
  std::string failure;
  try {
    std::lock_guard lock(m_mutex);
    m_pending += text;
    m_pending += '\n';
    if (type == engine::LogType::Error || type == engine::LogType::Exception) {
      m_pending += stackTrace;
      m_pending += '\n';
    }
    auto now = m_clock();
    if (!m_failing || now >= m_retryAt) {
      std::string error;
      if (AppendToFile(error)) {
        m_pending.clear();
        m_droppedBytes = 0;
        m_failing = false;
      } else {
        if (!m_failing) failure = "cannot write log file " + m_path + ": " + error;
        m_failing = true;
        m_retryAt = now + RETRY_AFTER;
        BoundPending();
      }
    } else {
      BoundPending();
    }
  } catch (...) {
    // Out of memory while building the text: the message is lost, the caller is not hurt.
  }
  t_writing = false;
  if (!failure.empty()) engine::Log::Error(failure);
}

bool LogFileWriter::AppendToFile(std::string& error) const {
  std::FILE* file = std::fopen(m_path.c_str(), "ab");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(m_pending.data(), 1, m_pending.size(), file) == m_pending.size() &&
            std::fputc('\n', file) != EOF;
  if (!ok) error = std::strerror(errno);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  return ok;
}

void LogFileWriter::BoundPending() {
  if (m_pending.size() <= MAX_PENDING_BYTES) return;
  // Drop the old marker and the oldest text, cutting at a line start.
  if (m_pending.starts_with(DROPPED_PREFIX)) m_pending.erase(0, m_pending.find('\n') + 1);
  size_t cut = TailStart(m_pending, MAX_PENDING_BYTES / 2);
  m_droppedBytes += cut;
  m_pending.erase(0, cut);
  m_pending.insert(0, std::string(DROPPED_PREFIX) + std::to_string(m_droppedBytes) + " bytes dropped]\n");
}
