#pragma once
// Fetches one resource pack into "<writable>/<md5 in lower case>", resuming what an earlier
// attempt left there. Start runs on the main thread and returns once the response headers are
// in; a writer thread of the downloader's own copies the body to the file while the planner
// polls state and curDownloadSize once per frame. One object serves one download.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "framework/hotupdate/update_info.h"
#include "framework/hotupdate/update_transport.h"

class Downloader {
 public:
  enum class DownloadState : int { Ready = 0, Ing = 1, ConnectionError = 2, DataProcessingError = 3, End = 4 };

  static constexpr size_t BUFFER_SIZE = 4096;
  static constexpr int REQUEST_TIMEOUT_MS = 5000;

  // transport must outlive the downloader.
  explicit Downloader(std::shared_ptr<UpdateTransport> transport);
  // Stops the writer and waits for it.
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // Throws std::runtime_error naming the file when it cannot be opened or created.
  void Start(const PackInfo& packInfo);
  // Main thread, any time (also while the writer runs): stops the writer, closes both streams.
  void Dispose();

  DownloadState state() const { return m_state.load(std::memory_order_acquire); }
  int64_t curDownloadSize() const { return m_curDownloadSize.load(std::memory_order_acquire); }

  // "<writable>/<md5 in lower case>"; the md5 must have passed CheckPackInfo.
  static std::string PackFilePath(const PackInfo& pack);
  // The status as .NET names it ("OK", "PartialContent", "NotFound"); the number otherwise.
  static std::string StatusName(long status);

 private:
  void WriterLoop();
  bool ReopenEmpty();

  std::shared_ptr<UpdateTransport> m_transport;
  std::mutex m_streamsLock;  // guards m_fs and m_ns against Dispose during a chunk
  int m_fs = -1;
  std::shared_ptr<PackStream> m_ns;
  std::unique_ptr<std::array<std::byte, BUFFER_SIZE>> m_buff;
  PackInfo m_packInfo;
  std::string m_path;
  std::atomic<DownloadState> m_state{DownloadState::Ready};
  std::atomic<int64_t> m_curDownloadSize{0};
  std::atomic<bool> m_stopThread{false};
  std::thread m_thread;
};
