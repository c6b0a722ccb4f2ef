#pragma once
// Equality and hashing of short texts (names, keys) without a library call: runs of 4 to 16
// bytes are read as two overlapping words, so a loop over a handful of names costs a few loads
// each, and hashing a table's keys costs a few multiplies.

#include <cstdint>
#include <cstring>
#include <functional>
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

// A text of up to 16 bytes as two overlapping words and its length: equal words, equal texts.
// A longer text is not `whole` and compares unequal to everything, itself included.
struct ShortTextWords {
  uint64_t low = 0;
  uint64_t high = 0;
  size_t size = 0;
  bool whole = false;

  bool SameAs(const ShortTextWords& other) const {
    return whole && other.whole && size == other.size && low == other.low && high == other.high;
  }
};

inline ShortTextWords WordsOf(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  ShortTextWords words{0, 0, n, n <= 16};
  if (n >= 8 && n <= 16) {
    std::memcpy(&words.low, p, 8);
    std::memcpy(&words.high, p + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    words.low = first;
    words.high = last;
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) words.low = (words.low << 8) | static_cast<unsigned char>(p[i]);
  }
  return words;
}

// Spread well enough for power-of-two tables; texts over 16 bytes take std::hash.
inline uint64_t HashShortText(std::string_view text) {
  const ShortTextWords words = WordsOf(text);
  if (!words.whole) return std::hash<std::string_view>{}(text);
  // The length tells apart texts whose overlapping words agree; the finish is MurmurHash3's.
  uint64_t h = words.low ^ (words.high * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(words.size) << 59);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace engine
