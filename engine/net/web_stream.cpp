/*
 * Opens a streaming transfer, interprets its response headers and passes its body on piece by
 * piece. Open blocks until the headers settle, then copies status, headers and outcome into the
 * stream once. The stored result therefore describes the opening only; a later failure of the body
 * shows up in Read. The range helpers work on the copied headers and tell a caller whether the
 * body continues a partly downloaded file.
 */
#include "engine/net/web_stream.h"

#include <algorithm>
#include <charconv>

#include "engine/net/http_text.h"
#include "engine/net/web_transfer.h"

namespace engine::net {

namespace {
using detail::EqualsIgnoreCase;

// Accepts only a whole, non-negative decimal number: "12x" leaves a rest, an overflow sets ec, and
// "-5" parses but fails the sign test.
std::optional<int64_t> ParseCount(std::string_view text) {
  int64_t value = 0;
  auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}
}  // namespace

const char* WebResultName(WebResult result) {
  switch (result) {
    case WebResult::InProgress: return "InProgress";
    case WebResult::Success: return "Success";
    case WebResult::ConnectionError: return "ConnectionError";
    case WebResult::ProtocolError: return "ProtocolError";
    case WebResult::DataProcessingError: return "DataProcessingError";
  }
  // Reached only by a number cast to WebResult that matches no enumerator.
  return "Unknown";
}

std::unique_ptr<WebStream> WebStream::Open(std::string url, WebRequestOptions options) {
  std::unique_ptr<WebStream> stream(new WebStream());
  // Copied first, because the next statement moves url away.
  stream->m_url = url;
  stream->m_transfer = std::make_shared<detail::Transfer>(std::move(url), options, detail::Transfer::Mode::Stream, INT64_MAX);
  detail::Transfer::Start(stream->m_transfer);
  stream->m_transfer->WaitForHeaders();
  detail::Transfer::Snapshot state = stream->m_transfer->Read();
  stream->m_status = state.status;
  stream->m_headers = std::move(state.headers);
  // A body that already failed (a short one) still opens: Read hands out what came, then fails.
  if (state.headersDone && state.status >= 200 && state.status <= 299) {
    stream->m_result = WebResult::Success;
  } else {
    // A transfer still in progress without usable headers counts as a connection error, so a
    // failed Open does not report InProgress.
    stream->m_result = state.result == WebResult::InProgress ? WebResult::ConnectionError : state.result;
    stream->m_error = state.error.empty() ? stream->m_url + ": no response" : state.error;
  }
  return stream;
}

WebStream::~WebStream() { Close(); }

std::optional<std::string> WebStream::Header(std::string_view name) const {
  std::optional<std::string> found;
  // Runs to the end without stopping at a match, which is what makes the last repeated value win.
  for (const auto& [key, value] : m_headers) {
    if (EqualsIgnoreCase(key, name)) found = value;
  }
  return found;
}

std::optional<int64_t> WebStream::ContentLength() const {
  auto value = Header("Content-Length");
  return value ? ParseCount(*value) : std::nullopt;
}

// For "bytes 100-199/1000" the text after the prefix has its dash at 3 and its slash at 7, giving
// first 100, last 199 and total 1000.
std::optional<ContentRange> ParseContentRange(std::string_view text) {
  if (!text.starts_with("bytes ")) return std::nullopt;
  text.remove_prefix(6);
  const size_t dash = text.find('-');
  const size_t slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  auto first = ParseCount(text.substr(0, dash));
  auto last = ParseCount(text.substr(dash + 1, slash - dash - 1));
  if (!first || !last || *last < *first) return std::nullopt;
  ContentRange range{*first, *last, std::nullopt};
  std::string_view total = text.substr(slash + 1);
  if (total != "*") {
    range.total = ParseCount(total);
    // last is inclusive and counts from zero, so the total must be larger: 0-99/100 is valid,
    // 0-100/100 is not.
    if (!range.total || *range.total <= *last) return std::nullopt;
  }
  return range;
}

std::optional<ContentRange> WebStream::Range() const {
  auto value = Header("Content-Range");
  return value ? ParseContentRange(*value) : std::nullopt;
}

bool WebStream::ResumesAt(int64_t offset) const {
  // A 200 carries the file from its beginning, so appending it to the existing bytes would corrupt
  // the file.
  if (!Ok() || m_status != 206) return false;
  auto range = Range();
  return range && range->first == offset;
}

Outcome<size_t> WebStream::Read(std::span<std::byte> buffer) {
  if (!Ok()) return Fail(m_error);
  // This 0 does not mean the end of the body; only a 0 for a non-empty buffer does.
  if (buffer.empty()) return size_t{0};
  // A negative count signals failure; the cause is then fetched from the transfer's snapshot.
  const int64_t count = m_transfer->ReadBody(reinterpret_cast<char*>(buffer.data()), buffer.size());
  if (count >= 0) return static_cast<size_t>(count);
  detail::Transfer::Snapshot state = m_transfer->Read();
  return Fail(state.error.empty() ? m_url + ": transfer failed" : state.error);
}

int64_t WebStream::BytesRead() const { return m_transfer ? m_transfer->Delivered() : 0; }

void WebStream::Close() {
  // Cancels but keeps the transfer, so a Read blocked on another thread and later BytesRead calls
  // still have a valid object.
  if (m_transfer) m_transfer->Cancel(WebResult::DataProcessingError, m_url + ": stream closed");
}

}  // namespace engine::net
