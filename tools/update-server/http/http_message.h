#pragma once
// The HTTP/1.1 request heads the update server accepts and the byte ranges it answers. Pure
// functions over outside input: they never throw and bound everything they keep.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace update_server {

struct RequestHead {
  std::string method;
  std::string target;  // as sent
  std::string path;    // percent-decoded, query dropped; always starts with '/'
  int minorVersion = 1;
  std::vector<std::pair<std::string, std::string>> headers;
  bool keepAlive = true;

  // Case-insensitive; the first value when repeated.
  std::optional<std::string> Header(std::string_view name) const;
};

// `head` is everything up to and including the blank line. Empty on malformed input, with
// the reason in `error` (for the 400 answer).
std::optional<RequestHead> ParseRequestHead(std::string_view head, std::string* error);

// A path safe to join to the site folder: no "..", ".", empty segments, backslashes or NUL.
bool IsSafePath(std::string_view path);

struct ByteRange {
  enum class Kind { Whole, Partial, Unsatisfiable };
  Kind kind = Kind::Whole;
  uint64_t first = 0;
  uint64_t last = 0;  // inclusive
};

// What to answer for a Range header value (empty when absent) on a file of `size` bytes. One
// range only; anything malformed or several ranges get the whole file, as HTTP allows.
ByteRange ResolveRange(std::string_view header, uint64_t size);

const char* ReasonPhrase(int status);

}  // namespace update_server
