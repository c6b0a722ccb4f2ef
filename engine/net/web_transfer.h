#pragma once
// One libcurl transfer and the web thread that runs them all on a curl multi handle. Internal
// to engine/net: WebStream and WebRequest are the public faces.
//
// The transfer's state is shared by the web thread (which fills it) and its owner's threads
// (which read it); m_mutex guards everything below it, m_changed signals every change.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/web_options.h"

namespace engine::net::detail {

class Transfer {
 public:
  enum class Mode { Stream, Collect };
  using Clock = std::chrono::steady_clock;

  Transfer(std::string url, const WebRequestOptions& options, Mode mode, int64_t maxBodyBytes);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Hands the transfer to the web thread. onFinished runs there once it has finished.
  static void Start(const std::shared_ptr<Transfer>& transfer, std::function<void()> onFinished = {});
  // Fails the transfer with `result`/`reason` unless it already finished, and stops it.
  void Cancel(WebResult result, std::string reason);

  // Blocks until the final headers are in or the transfer finished.
  void WaitForHeaders();
  void WaitForFinish();

  // Stream mode: up to `size` bytes, blocking; 0 at the end of a successful body.
  // Returns -1 on failure (see Result/Error).
  int64_t ReadBody(char* out, size_t size);
  // Collect mode, once finished: the whole body.
  std::string TakeBody();

  struct Snapshot {
    bool headersDone = false;
    bool finished = false;
    WebResult result = WebResult::InProgress;
    long status = 0;
    std::string error;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  Snapshot Read() const;

  int64_t Received() const { return m_received.load(std::memory_order_relaxed); }
  int64_t Delivered() const { return m_delivered.load(std::memory_order_relaxed); }
  // -1 while unknown.
  int64_t ExpectedLength() const { return m_expected.load(std::memory_order_relaxed); }
  const std::string& Url() const { return m_url; }

 private:
  friend class WebThread;

  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static CURLcode OnSslContext(CURL* easy, void* sslContext, void* self);

  void HeaderLine(std::string_view line);
  // A file: URL has no status line: its first byte (or its end) stands for a 200.
  void FileOpened();
  // Web thread: the easy handle is done with `code`.
  void Finish(CURLcode code);
  // Web thread: the time-out that has passed, if any.
  bool CheckDeadlines(Clock::time_point now);
  // Web thread: resumes a transfer paused for room, when the reader asked.
  bool TakeResumeRequest();
  void FailLocked(WebResult result, std::string reason);
  size_t Buffered() const { return m_buffer.size() - m_head; }

  const std::string m_url;
  const Mode m_mode;
  const int64_t m_maxBodyBytes;
  const std::chrono::milliseconds m_headerTimeout;
  const std::chrono::milliseconds m_bodyStallTimeout;
  std::string m_host;
  std::string m_caFile;
  bool m_headOnly = false;
  bool m_isFile = false;
  CURL* m_easy = nullptr;
  curl_slist* m_requestHeaders = nullptr;
  char m_curlError[CURL_ERROR_SIZE] = {};
  Clock::time_point m_started;
  Clock::time_point m_lastBodyByte;
  std::function<void()> m_onFinished;
  std::atomic<int64_t> m_received{0};
  std::atomic<int64_t> m_delivered{0};
  std::atomic<int64_t> m_expected{-1};

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_headersDone = false;
  bool m_finished = false;
  bool m_pausedForRoom = false;
  bool m_resumeRequested = false;
  WebResult m_result = WebResult::InProgress;
  long m_status = 0;
  std::string m_error;
  std::vector<std::pair<std::string, std::string>> m_headers;
  int m_blockStatus = 0;  // the response block being read; redirects and 1xx come first
  std::string m_blockReason;
  std::vector<char> m_buffer;  // stream mode: [m_head, end) not yet read; collect mode: body
  size_t m_head = 0;
};

}  // namespace engine::net::detail
