#pragma once
// A GET whose body is read as a stream. Open blocks until the final response headers are in (or
// the request failed); Read then pulls the body, typically on a thread of the caller's own.
//
//   auto stream = WebStream::Open(url, options);
//   if (!stream->Ok()) { ... stream->Result(), stream->Error(), stream->StatusCode() ... }
//   while (true) { auto n = stream->Read(buffer); if (!n) fail; if (*n == 0) break; write }
//
// A status outside 2xx is a failed Open (ProtocolError). A body that ends before its
// Content-Length, a dropped connection or a stalled body is a failed Read. The transfer runs on
// the engine's web thread; the stream buffers at most about a megabyte ahead of the reader and
// pauses the transfer beyond that. Close (from any thread) cancels the transfer and makes a
// pending or later Read fail. Destroying the stream closes it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/web_options.h"
#include "engine/platform/outcome.h"

namespace engine::net {

namespace detail {
class Transfer;
}

struct ContentRange {
  int64_t first = 0;
  int64_t last = 0;
  std::optional<int64_t> total;  // empty for "*"
};

// A Content-Range value "bytes FIRST-LAST/TOTAL" (TOTAL may be "*"); empty when malformed or
// inconsistent (last before first, total not past last).
std::optional<ContentRange> ParseContentRange(std::string_view value);

class WebStream {
 public:
  // Never null. Blocks the calling thread for at most the header time-out.
  static std::unique_ptr<WebStream> Open(std::string url, WebRequestOptions options = {});
  ~WebStream();
  WebStream(const WebStream&) = delete;
  WebStream& operator=(const WebStream&) = delete;

  // Headers are in and the status is 2xx.
  bool Ok() const { return m_result == WebResult::Success; }
  // Success, ConnectionError or ProtocolError for the request and its headers.
  WebResult Result() const { return m_result; }
  // Empty when Ok(); names the URL and the cause.
  const std::string& Error() const { return m_error; }
  // The final status, 0 when none arrived.
  long StatusCode() const { return m_status; }
  const std::string& Url() const { return m_url; }

  // Header lookup, case-insensitive; the last value when repeated.
  std::optional<std::string> Header(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& Headers() const { return m_headers; }
  std::optional<int64_t> ContentLength() const;
  std::optional<ContentRange> Range() const;
  // A 206 whose Content-Range starts exactly at offset: the body continues a file of offset
  // bytes. Anything else (200, a 206 elsewhere) is not a continuation.
  bool ResumesAt(int64_t offset) const;

  // Reads up to buffer.size() bytes, blocking until some arrive. 0 is the end of the body (only
  // after every byte that Content-Length announced). A failure names the cause. One reader at
  // a time.
  [[nodiscard]] Outcome<size_t> Read(std::span<std::byte> buffer);
  // Body bytes handed out by Read so far. Thread-safe.
  int64_t BytesRead() const;

  // Thread-safe, idempotent: cancels the transfer and wakes a blocked Read.
  void Close();

 private:
  WebStream() = default;

  std::shared_ptr<detail::Transfer> m_transfer;
  std::string m_url;
  WebResult m_result = WebResult::InProgress;
  long m_status = 0;
  std::string m_error;
  std::vector<std::pair<std::string, std::string>> m_headers;
};

}  // namespace engine::net
