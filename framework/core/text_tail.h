#pragma once
// Bounding a growing text buffer by dropping its oldest part.

#include <cstddef>
#include <string_view>

// Where to cut `text` so that at most `keep` bytes remain: at the first line start inside that
// tail, so whole lines survive; when the tail holds no line start but the text's own end (its
// last line alone is longer than `keep`), at the first UTF-8 character start, so the newest
// message keeps its end instead of everything going.
inline size_t TailStart(std::string_view text, size_t keep) {
  if (text.size() <= keep) return 0;
  size_t cut = text.size() - keep;
  size_t newline = text.find('\n', cut - 1);
  if (newline != std::string_view::npos && newline + 1 < text.size()) return newline + 1;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  return cut;
}
