/*
 * Drives one libcurl transfer from its options to its result and passes the body between threads.
 * Start hands it to the web thread, where curl's callbacks parse headers and append body bytes
 * under m_mutex while readers block on m_changed. In stream mode a full buffer pauses curl until a
 * reader has drained it; in collect mode the body grows up to a limit. The first outcome stored in
 * m_result stays, and m_finished follows when the web thread calls Finish.
 */
#include "engine/net/web_transfer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/net/http_text.h"
#include "engine/net/tls_verify.h"
#include "engine/net/web_thread.h"

namespace engine::net::detail {

namespace {
// The stream pauses the transfer with this much unread, and resumes it below the low mark.
constexpr size_t STREAM_HIGH_WATER = size_t{1} << 20;
// The gap between the marks avoids a pause and resume around each small read: from exactly 1 MiB
// unread, three reads of 256 KiB reach this mark and ask for the resume.
constexpr size_t STREAM_LOW_WATER = size_t{256} << 10;
constexpr long CURL_BUFFER_BYTES = 256 * 1024;

// Uses curl's own URL parser, so both agree on the host. The result is empty when the URL does not
// parse or has no host; an IPv6 literal loses its brackets, so [::1] becomes ::1.
std::string HostOf(const std::string& url) {
  std::string host;
  CURLU* parsed = curl_url();
  char* part = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return host;
}
}  // namespace

Transfer::Transfer(std::string url, const WebRequestOptions& options, Mode mode, int64_t maxBodyBytes)
    : m_url(std::move(url)),
      m_mode(mode),
      m_maxBodyBytes(maxBodyBytes),
      m_headerTimeout(options.headerTimeout),
      m_bodyStallTimeout(options.bodyStallTimeout),
      m_host(HostOf(m_url)),
      m_caFile(options.caFile.empty() ? WebSettings::ExtraCaFile() : options.caFile) {
  WebThread::Instance();  // makes curl's global set-up, which must precede any handle
  m_easy = curl_easy_init();
  curl_easy_setopt(m_easy, CURLOPT_URL, m_url.c_str());
  // Without this curl may use signals for resolver time-outs, which do not suit a process with
  // several threads.
  curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_curlError);
  // file: serves the packaged folder in developer builds; redirects never lead there.
  curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  if (options.totalTimeout.count() > 0) {
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
  }
  curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, CURL_BUFFER_BYTES);
  curl_easy_setopt(m_easy, CURLOPT_USERAGENT, "ondrel-client");
  curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  // curl gets a raw pointer; it stays valid in the callbacks because WebThread holds a shared_ptr
  // while the handle is active.
  curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(m_easy, CURLOPT_SSL_CTX_FUNCTION, &Transfer::OnSslContext);
  curl_easy_setopt(m_easy, CURLOPT_SSL_CTX_DATA, this);
  if (EqualsIgnoreCase(std::string_view(m_url).substr(0, 6), "https:")) {
    // A kept-alive TLS connection was verified under the trust settings of the request that
    // opened it, which curl cannot compare (the extra CA and the check live in our callback);
    // so each HTTPS request verifies its own connection.
    curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(m_easy, CURLOPT_FORBID_REUSE, 1L);
  }
  if (options.method == "HEAD") curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
  if (options.rangeStart && *options.rangeStart >= 0) {
    const std::string range = std::to_string(*options.rangeStart) + "-";
    curl_easy_setopt(m_easy, CURLOPT_RANGE, range.c_str());  // curl copies option strings
  }
  for (const auto& [name, value] : options.headers) {
    m_requestHeaders = curl_slist_append(m_requestHeaders, (name + ": " + value).c_str());
  }
  // curl does not copy this list, so it must live until the destructor has cleaned up the handle.
  if (m_requestHeaders) curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_requestHeaders);
  // Finish needs this: a HEAD answer can announce a Content-Length although no body follows.
  m_headOnly = options.method == "HEAD";
  m_isFile = m_url.size() > 5 && EqualsIgnoreCase(std::string_view(m_url).substr(0, 5), "file:");
}

Transfer::~Transfer() {
  curl_easy_cleanup(m_easy);
  curl_slist_free_all(m_requestHeaders);
}

// The fields are set without m_mutex because the web thread first sees the transfer through Add.
// m_started is taken here, so time spent in the queue counts towards the header time-out.
void Transfer::Start(const std::shared_ptr<Transfer>& transfer, std::function<void()> onFinished) {
  transfer->m_onFinished = std::move(onFinished);
  transfer->m_started = Clock::now();
  WebThread::Instance().Add(transfer);
}

// Records the failure at once, so blocked readers return, but curl stops a little later: Wake
// makes the web thread run CheckDeadlines, which sees the result and has Supervise remove the
// handle. A second call, or one after the end, changes nothing.
void Transfer::Cancel(WebResult result, std::string reason) {
  {
    std::lock_guard lock(m_mutex);
    if (m_finished || m_result != WebResult::InProgress) return;
    FailLocked(result, std::move(reason));
    m_buffer.clear();  // a cancelled stream hands out nothing more
    m_head = 0;
  }
  WebThread::Instance().Wake();
}

// Needs m_mutex held. The first failure wins, so the curl error that follows a deliberate stop
// cannot replace the real reason.
void Transfer::FailLocked(WebResult result, std::string reason) {
  if (m_result != WebResult::InProgress) return;
  m_result = result;
  m_error = std::move(reason);
  m_changed.notify_all();
}

void Transfer::WaitForHeaders() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_headersDone || m_finished; });
}

void Transfer::WaitForFinish() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_finished; });
}

Transfer::Snapshot Transfer::Read() const {
  std::lock_guard lock(m_mutex);
  return Snapshot{m_headersDone, m_finished, m_result, m_status, m_error, m_headers};
}

// Waits for data, the end or a failure, then copies what is there, which may be less than size.
// Buffered bytes come before the outcome: after a lost connection the reader still gets what had
// arrived, and then -1.
int64_t Transfer::ReadBody(char* out, size_t size) {
  bool resume = false;
  int64_t count = 0;
  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return Buffered() > 0 || m_finished || m_result != WebResult::InProgress; });
    if (Buffered() > 0) {
      const size_t n = std::min(size, Buffered());
      std::memcpy(out, m_buffer.data() + m_head, n);
      m_head += n;
      if (m_head == m_buffer.size()) {
        m_buffer.clear();
        m_head = 0;
      }
      m_delivered.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed);
      // The reader just leaves a request here, which Supervise picks up, because curl_easy_pause
      // must run on the thread that drives the handle.
      if (m_pausedForRoom && Buffered() <= STREAM_LOW_WATER) {
        m_pausedForRoom = false;
        m_resumeRequested = true;
        m_lastBodyByte = Clock::now();  // the stall clock restarts with the resume
        resume = true;
      }
      count = static_cast<int64_t>(n);
    } else {
      count = m_result == WebResult::Success ? 0 : -1;
    }
  }
  if (resume) WebThread::Instance().Wake();
  return count;
}

std::string Transfer::TakeBody() {
  std::lock_guard lock(m_mutex);
  std::string body(m_buffer.begin(), m_buffer.end());
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  return body;
}

size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  std::lock_guard lock(transfer->m_mutex);
  if (transfer->m_result != WebResult::InProgress) return 0;
  transfer->HeaderLine(std::string_view(data, bytes));
  // A status outside 2xx fails the transfer here; 0 makes curl stop it.
  return transfer->m_result == WebResult::InProgress ? bytes : 0;
}

// Called with m_mutex held, once for each header line. A status line opens a new block and drops
// the headers collected so far, so those of an earlier answer do not mix with the next one's.
void Transfer::HeaderLine(std::string_view line) {
  line = TrimLine(line);
  if (line.starts_with("HTTP/")) {
    m_headers.clear();
    m_blockStatus = 0;
    m_blockReason.clear();
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      std::string_view rest = line.substr(space + 1);
      // For "HTTP/1.1 404 Not Found" the status becomes 404 and the reason "Not Found". "HTTP/2
      // 200" has no second space, so its reason stays empty.
      std::from_chars(rest.data(), rest.data() + rest.size(), m_blockStatus);
      const size_t reason = rest.find(' ');
      if (reason != std::string_view::npos) m_blockReason = TrimLine(rest.substr(reason + 1));
    }
    return;
  }
  if (!line.empty()) {
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      // The first colon splits, so a value may contain more of them; repeated names stay separate
      // entries.
      m_headers.emplace_back(std::string(TrimLine(line.substr(0, colon))), std::string(TrimLine(line.substr(colon + 1))));
    }
    return;
  }
  // The blank line ends a block: informational answers and followed redirects are not final.
  if (m_blockStatus >= 100 && m_blockStatus < 200) return;
  if (m_blockStatus >= 300 && m_blockStatus < 400) {
    char* next = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_REDIRECT_URL, &next);
    if (next) return;
  }
  m_headersDone = true;
  m_status = m_blockStatus;
  for (const auto& [name, value] : m_headers) {
    if (!EqualsIgnoreCase(name, "Content-Length")) continue;
    int64_t length = -1;
    auto parsed = std::from_chars(value.data(), value.data() + value.size(), length);
    // The whole value must be a number that fits: 12abc stops early, -5 is negative and an
    // overflow sets ec, so such values are ignored.
    if (parsed.ec == std::errc() && parsed.ptr == value.data() + value.size() && length >= 0) {
      m_expected.store(length, std::memory_order_relaxed);
    }
  }
  m_lastBodyByte = Clock::now();
  if (m_status < 200 || m_status > 299) {
    std::string status = "HTTP " + std::to_string(m_status);
    if (!m_blockReason.empty()) status += " " + m_blockReason;
    FailLocked(WebResult::ProtocolError, status + " for " + m_url);
  }
  m_changed.notify_all();
}

size_t Transfer::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  std::lock_guard lock(transfer->m_mutex);
  if (transfer->m_result != WebResult::InProgress) return 0;
  if (!transfer->m_headersDone && transfer->m_isFile) transfer->FileOpened();
  // Computed here but stored only after the append, so bytes that are refused, or handed over
  // again after a pause, are not counted twice.
  const int64_t received = transfer->m_received.load(std::memory_order_relaxed) + static_cast<int64_t>(bytes);
  if (transfer->m_mode == Mode::Collect) {
    // With a limit of 100 and 60 bytes held, 50 more make 110 and fail before they are appended;
    // exactly 100 passes.
    if (received > transfer->m_maxBodyBytes) {
      transfer->FailLocked(WebResult::DataProcessingError,
                           transfer->m_url + ": body over the limit of " + std::to_string(transfer->m_maxBodyBytes) + " bytes");
      return 0;
    }
  } else {
    // Checked before the append, so unread data can pass the mark by one callback's bytes.
    if (transfer->Buffered() >= STREAM_HIGH_WATER) {
      transfer->m_pausedForRoom = true;
      return CURL_WRITEFUNC_PAUSE;  // curl hands the same bytes again on resume
    }
    // Drops the part already read once it is at least half of the buffer: of 800 bytes, 400 read
    // triggers it and 300 does not. An erase thus moves no more bytes than it frees, which keeps
    // the copying in proportion to the data.
    if (transfer->m_head > 0 && transfer->m_head >= transfer->m_buffer.size() / 2) {
      transfer->m_buffer.erase(transfer->m_buffer.begin(), transfer->m_buffer.begin() + static_cast<ptrdiff_t>(transfer->m_head));
      transfer->m_head = 0;
    }
  }
  transfer->m_buffer.insert(transfer->m_buffer.end(), data, data + bytes);
  transfer->m_received.store(received, std::memory_order_relaxed);
  transfer->m_lastBodyByte = Clock::now();
  transfer->m_changed.notify_all();
  return bytes;
}

CURLcode Transfer::OnSslContext(CURL*, void* sslContext, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  std::string error = PrepareTlsContext(sslContext, transfer->m_host, transfer->m_caFile);
  if (error.empty()) return CURLE_OK;
  // The error is stored before curl sees the failure, so Finish reports this text and not curl's
  // general one.
  std::lock_guard lock(transfer->m_mutex);
  transfer->FailLocked(WebResult::ConnectionError, transfer->m_url + ": " + error);
  return CURLE_SSL_CACERT_BADFILE;
}

// Called with m_mutex already held, by OnBody or Finish, so it must not lock.
void Transfer::FileOpened() {
  m_headersDone = true;
  m_status = 200;
  curl_off_t length = -1;
  if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
    m_expected.store(length, std::memory_order_relaxed);
  }
  m_lastBodyByte = Clock::now();
  m_changed.notify_all();
}

// True tells Supervise to remove the handle. A time-out of zero is off. The limits are checked
// once per pass of the web thread, so a transfer can run slightly past its limit before it is
// failed.
bool Transfer::CheckDeadlines(Clock::time_point now) {
  std::lock_guard lock(m_mutex);
  if (m_result != WebResult::InProgress) return true;  // cancelled or failed by a callback
  if (!m_headersDone && m_headerTimeout.count() > 0 && now - m_started > m_headerTimeout) {
    FailLocked(WebResult::ConnectionError,
               m_url + ": no response headers within " + std::to_string(m_headerTimeout.count()) + " ms");
    return true;
  }
  // Time spent paused for a slow reader is not a stall; the clock restarts on resume.
  if (m_headersDone && !m_pausedForRoom && m_bodyStallTimeout.count() > 0 && now - m_lastBodyByte > m_bodyStallTimeout) {
    FailLocked(WebResult::ConnectionError,
               m_url + ": no body data for " + std::to_string(m_bodyStallTimeout.count()) + " ms");
    return true;
  }
  return false;
}

bool Transfer::TakeResumeRequest() {
  std::lock_guard lock(m_mutex);
  if (!m_resumeRequested) return false;
  m_resumeRequested = false;
  m_lastBodyByte = Clock::now();
  return true;
}

// Settles the result if nothing has failed yet: a curl error comes first, then missing headers,
// then a wrong body length, else success. m_finished is set under the same lock, so a woken waiter
// sees it together with the final result.
void Transfer::Finish(CURLcode code) {
  std::function<void()> onFinished;
  {
    std::lock_guard lock(m_mutex);
    if (m_finished) return;
    if (m_result == WebResult::InProgress) {
      const int64_t received = m_received.load(std::memory_order_relaxed);
      const int64_t expected = m_expected.load(std::memory_order_relaxed);
      if (code != CURLE_OK) {
        std::string cause = m_curlError[0] ? std::string(m_curlError) : std::string(curl_easy_strerror(code));
        m_result = WebResult::ConnectionError;
        m_error = m_url + ": " + cause;
      } else if (!m_headersDone && m_isFile) {
        FileOpened();  // an empty file
        m_result = WebResult::Success;
      } else if (!m_headersDone) {
        m_result = WebResult::ConnectionError;
        m_error = m_url + ": no response";
      } else if (!m_headOnly && expected >= 0 && received != expected) {
        m_result = WebResult::ConnectionError;
        m_error = m_url + ": body ended after " + std::to_string(received) + " of " + std::to_string(expected) + " bytes";
      } else {
        m_result = WebResult::Success;
      }
    }
    m_finished = true;
    m_changed.notify_all();
    onFinished = std::move(m_onFinished);
  }
  // Runs without the lock, so the callback may call Read or TakeBody, which lock m_mutex
  // themselves.
  if (onFinished) onFinished();
}

}  // namespace engine::net::detail
