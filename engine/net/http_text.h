#pragma once
// Small text helpers for HTTP header lines (ASCII only, as the protocol's tokens are).

#include <algorithm>
#include <string_view>

namespace engine::net::detail {

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// Without surrounding blanks and the line's CR LF.
inline std::string_view TrimLine(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace engine::net::detail
