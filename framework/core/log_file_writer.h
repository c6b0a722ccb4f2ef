#pragma once
// The per-launch log file: every engine message, from any thread, appended as
//   text LF [stack trace LF, for errors and exceptions] LF
// with the file opened and closed for each message, so a crash never loses a written line.
//
// A write that fails (disk full, folder gone) keeps the text pending, in front of the next
// message; the pending text is bounded (the tail is kept behind one "dropped" marker line).
// The first failure of a run of failures is reported once to the engine log; after it the
// writer backs off and only retries once the back-off has passed.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "engine/log/log.h"

class LogFileWriter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr size_t MAX_PENDING_BYTES = 1 << 20;
  static constexpr std::chrono::milliseconds RETRY_AFTER{1000};

  explicit LogFileWriter(std::string path, Clock clock = std::chrono::steady_clock::now);

  // The engine log handler. Never throws; safe from any thread.
  void Write(const std::string& text, const std::string& stackTrace, engine::LogType type);

  const std::string& Path() const { return m_path; }
  // Bytes waiting for the next successful write (for tests and diagnostics).
  size_t PendingBytes() const;

 private:
  // Appends pending to the file; false with errno text in error on failure.
  bool AppendToFile(std::string& error) const;
  void BoundPending();

  const std::string m_path;
  const Clock m_clock;
  mutable std::mutex m_mutex;
  std::string m_pending;
  size_t m_droppedBytes = 0;
  bool m_failing = false;
  std::chrono::steady_clock::time_point m_retryAt{};
};
