/*
 * Turns the text of a request head into a RequestHead, checks decoded paths and works out which
 * bytes a Range value selects. Parsing goes from the request line to the headers, then derives
 * path and keepAlive from what was stored, so those steps come last. ParseRequestHead calls
 * neither IsSafePath nor ResolveRange; the caller passes them the decoded path and the Range
 * value. No state is kept between calls.
 */
#include "tools/update-server/http/http_message.h"

#include <algorithm>
#include <charconv>

namespace update_server {

namespace {
constexpr size_t MAX_HEADERS = 100;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters of b as a has. Setting
  // bit 0x20 folds ASCII capitals to small letters: 'R' (0x52) becomes 'r' (0x72).
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text. For "/a%2" the size is 4 and i is 2, so 4 >= 4 fails
    // the decode; "/a%20" has size 5 and goes on.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::optional<uint64_t> ParseNumber(std::string_view text) {
  uint64_t value = 0;
  auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so its end pointer must reach the end of the text:
  // "12x" is refused, as are an empty text and a value past 64 bits.
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<std::string> RequestHead::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<RequestHead> ParseRequestHead(std::string_view head, std::string* error) {
  auto fail = [error](const char* reason) -> std::optional<RequestHead> {
    if (error) *error = reason;
    return std::nullopt;
  };
  RequestHead request;
  size_t lineEnd = head.find("\r\n");
  if (lineEnd == std::string_view::npos) return fail("no request line");
  std::string_view line = head.substr(0, lineEnd);
  const size_t firstSpace = line.find(' ');
  const size_t lastSpace = line.rfind(' ');
  if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return fail("malformed request line");
  request.method = std::string(line.substr(0, firstSpace));
  request.target = std::string(line.substr(firstSpace + 1, lastSpace - firstSpace - 1));
  std::string_view version = line.substr(lastSpace + 1);
  if (version == "HTTP/1.1") {
    request.minorVersion = 1;
  } else if (version == "HTTP/1.0") {
    request.minorVersion = 0;
  } else {
    return fail("unsupported HTTP version");
  }
  if (request.method.empty() || request.target.empty() || request.target.front() != '/') return fail("malformed request target");

  size_t position = lineEnd + 2;
  while (position < head.size()) {
    lineEnd = head.find("\r\n", position);
    if (lineEnd == std::string_view::npos) return fail("unterminated header line");
    line = head.substr(position, lineEnd - position);
    position = lineEnd + 2;
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail("malformed header line");
    // Checked before the append, so 100 headers fit and the 101st fails the request.
    if (request.headers.size() == MAX_HEADERS) return fail("too many header lines");
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
  }

  // The query is cut before decoding, so an escaped "%3F" stays in the path as a '?' instead of
  // starting a query. Without a '?', find gives npos and substr keeps everything.
  std::string_view rawPath = request.target;
  rawPath = rawPath.substr(0, rawPath.find('?'));
  auto decoded = PercentDecode(rawPath);
  if (!decoded) return fail("malformed percent escape in path");
  request.path = std::move(*decoded);

  auto connection = request.Header("Connection");
  request.keepAlive = request.minorVersion == 1;
  if (connection) {
    if (EqualsIgnoreCase(*connection, "close")) request.keepAlive = false;
    if (EqualsIgnoreCase(*connection, "keep-alive")) request.keepAlive = true;
  }
  return request;
}

// Expects a decoded path: in a raw one, "%2e%2e" would count as an ordinary segment.
bool IsSafePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  size_t start = 1;
  // The bound is <= so that a trailing slash yields one last empty segment: for "/packs/" start
  // reaches 7, the size, and the path is refused. A lone "/" is refused the same way.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

ByteRange ResolveRange(std::string_view header, uint64_t size) {
  // On an empty file size - 1 would wrap to the largest uint64_t, so last is 0 there.
  ByteRange whole{ByteRange::Kind::Whole, 0, size ? size - 1 : 0};
  header = Trim(header);
  if (!header.starts_with("bytes=")) return whole;
  std::string_view spec = Trim(header.substr(6));
  if (spec.find(',') != std::string_view::npos) return whole;
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  std::string_view firstText = Trim(spec.substr(0, dash));
  std::string_view lastText = Trim(spec.substr(dash + 1));
  if (firstText.empty()) {  // suffix: the last N bytes
    auto suffix = ParseNumber(lastText);
    if (!suffix) return whole;
    if (*suffix == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable, 0, 0};
    // Capping at size keeps the subtraction below from wrapping: on 100 bytes, "-30" gives 70 to
    // 99 and "-300" gives 0 to 99.
    const uint64_t count = std::min(*suffix, size);
    return {ByteRange::Kind::Partial, size - count, size - 1};
  }
  auto first = ParseNumber(firstText);
  if (!first) return whole;
  uint64_t last = size ? size - 1 : 0;
  if (!lastText.empty()) {
    auto parsedLast = ParseNumber(lastText);
    if (!parsedLast || *parsedLast < *first) return whole;
    last = std::min(*parsedLast, last);
  }
  // Comes after the order check, so "5000-10" is ignored as malformed while "5000-6000" on 100
  // bytes is unsatisfiable. Past this point size is at least 1 and first <= last < size.
  if (*first >= size) return {ByteRange::Kind::Unsatisfiable, 0, 0};
  return {ByteRange::Kind::Partial, *first, last};
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Other codes get a filler word, so the result is never null.
    default: return "Status";
  }
}

}  // namespace update_server
