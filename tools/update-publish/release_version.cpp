/*
 * Turns dotted version texts into lists of 32-bit numbers and compares those lists part by part.
 * Both public functions rely on the same parser, so a text that fails the validity check also
 * yields no comparison result.
 */
#include "tools/update-publish/release_version.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace update_publish {

namespace {
std::optional<std::vector<uint32_t>> Parts(std::string_view text) {
  std::vector<uint32_t> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    uint32_t value = 0;
    auto parsed = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars takes no sign or leading space here and stops at the first non-digit, so it must
    // also end where the part ends: "1a" stops early and is refused.
    if (part.empty() || parsed.ec != std::errc() || parsed.ptr != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}
}  // namespace

bool IsVersion(std::string_view text) { return Parts(text).has_value(); }

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  auto left = Parts(a);
  auto right = Parts(b);
  if (!left || !right) return std::nullopt;
  const size_t count = std::max(left->size(), right->size());
  for (size_t i = 0; i < count; ++i) {
    // "1.2" against "1.2.5" ties on 1 and 2, then compares 0 with 5 and gives -1.
    const uint32_t x = i < left->size() ? (*left)[i] : 0;
    const uint32_t y = i < right->size() ? (*right)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace update_publish
