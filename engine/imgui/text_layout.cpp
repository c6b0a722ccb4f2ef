/*
 * Splits UTF-8 text into lines, stored as byte ranges with widths. LayoutText walks the text once,
 * taking code points from DecodeUtf8 and advances from the measurer, and remembers the last place
 * where the line may break, so wrapping never measures a character twice. The lines hold offsets
 * only, so reading them needs the same text again.
 */
#include "engine/imgui/text_layout.h"

namespace engine {

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr float NARROW_EM = 0.5f;
}  // namespace

bool IsWideCodepoint(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

float ApproxTextMeasurer::Advance(char32_t c, int fontSize) const {
  const float size = static_cast<float>(fontSize);
  if (c == '\t') return 4 * NARROW_EM * size;
  if (c < 0x20 || c == 0x7F) return 0;
  return IsWideCodepoint(c) ? size : NARROW_EM * size;
}

// 6/5 rather than 1.2f so that sizes divisible by 5 give whole pixels.
float ApproxTextMeasurer::LineHeight(int fontSize) const { return 6.0f * static_cast<float>(fontSize) / 5.0f; }

const TextMeasurer& DefaultTextMeasurer() {
  static const ApproxTextMeasurer s_measurer;
  return s_measurer;
}

// `pos` must be less than text.size(), as the lead byte is read without a check.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int length;
  char32_t cp;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // Leads 0xC0 and 0xC1 could only start overlong forms, so they are left out here and the
    // overlong test below needs no two-byte case.
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
  } else {
    ++pos;
    return REPLACEMENT;
  }
  if (pos + length > text.size()) {
    ++pos;
    return REPLACEMENT;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      // Skips the lead alone, so the byte that broke the sequence is decoded next: E4 41 gives
      // U+FFFD and then 'A'.
      ++pos;
      return REPLACEMENT;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++pos;
    return REPLACEMENT;
  }
  pos += length;
  return cp;
}

TextLayout LayoutText(std::string_view text, int fontSize, bool wordWrap, float maxWidth,
                      const TextMeasurer& measurer) {
  TextLayout layout;
  layout.lineHeight = measurer.LineHeight(fontSize);
  const bool wrap = wordWrap && maxWidth > 0;
  const float spaceAdvance = measurer.Advance(' ', fontSize);

  size_t lineBegin = 0;
  float lineWidth = 0;
  // Last place the current line may break: the line keeps [lineBegin, breakAt) and the next
  // one starts at breakAt with the width measured since.
  size_t breakAt = 0;
  float widthAtBreak = 0;

  // Closes the line at `end`. At font size 10, "ab  " measures 20 px and is stored as "ab" with
  // 10.
  const auto emit = [&](size_t end, float width) {
    // Trailing spaces hang: drop them from the line.
    while (end > lineBegin && text[end - 1] == ' ') {
      --end;
      width -= spaceAdvance;
    }
    if (width < 0) width = 0;
    layout.lines.push_back({lineBegin, end, width});
    if (width > layout.width) layout.width = width;
  };

  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t c = DecodeUtf8(text, pos);
    if (c == '\n') {
      emit(start, lineWidth);
      lineBegin = breakAt = pos;
      lineWidth = widthAtBreak = 0;
      continue;
    }
    const float advance = measurer.Advance(c, fontSize);
    const bool wide = IsWideCodepoint(c);
    // Loops because the part carried over may still be too wide. With 57 px at size 10, a space,
    // ten narrow characters and a wide one first break after the space, then 50 + 10 is still too
    // much and the word is cut. Requiring lineWidth > 0 ends the loop and lets a character wider
    // than the line stand alone.
    while (wrap && c != ' ' && lineWidth > 0 && lineWidth + advance > maxWidth) {
      if (breakAt > lineBegin) {
        emit(breakAt, widthAtBreak);
        // The rest of the word moves to the new line with the width it already has.
        lineWidth -= widthAtBreak;
        lineBegin = breakAt;
      } else {
        emit(start, lineWidth);  // a word wider than the line: cut it here
        lineBegin = start;
        lineWidth = 0;
      }
      breakAt = lineBegin;
      widthAtBreak = 0;
    }
    if (wide && start > lineBegin) {
      breakAt = start;
      widthAtBreak = lineWidth;
    }
    lineWidth += advance;
    // A narrow character leaves the earlier break in place, which keeps words whole.
    if (c == ' ' || wide) {
      breakAt = pos;
      widthAtBreak = lineWidth;
    }
  }
  // Runs even when nothing is left, so empty text gives one line and "a\n" gives two.
  emit(text.size(), lineWidth);
  return layout;
}

}  // namespace engine
