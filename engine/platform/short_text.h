#pragma once
// Equality of short texts (names, keys) without a library call: runs of 4 to 16 bytes compare
// as two overlapping words, so a loop over a handful of names costs a few loads each.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace engine {

namespace short_text_detail {
// n bytes, between one and two words long, compared as two overlapping words.
template <class Word>
inline bool SameWords(const char* a, const char* b, size_t n) {
  Word a0, b0, a1, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}
}  // namespace short_text_detail

// The n bytes at a and b are the same.
inline bool SameBytes(const char* a, const char* b, size_t n) {
  if (n >= 8 && n <= 16) return short_text_detail::SameWords<uint64_t>(a, b, n);
  if (n >= 4 && n < 8) return short_text_detail::SameWords<uint32_t>(a, b, n);
  if (n < 4) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  return std::memcmp(a, b, n) == 0;
}

inline bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

}  // namespace engine
