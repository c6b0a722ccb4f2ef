#pragma once
// Measuring and wrapping text for the GUI, behind a measurer the renderer can replace with
// real font metrics.

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual float Advance(char32_t codepoint, int fontSize) const = 0;
  virtual float LineHeight(int fontSize) const = 0;
};

// Headless default, close to a proportional font on average: half the font size per
// character, the full size for East Asian wide characters (CJK, kana, hangul, full-width
// forms), four characters for a tab, nothing for other control characters; lines are 1.2
// times the font size.
class ApproxTextMeasurer final : public TextMeasurer {
 public:
  float Advance(char32_t codepoint, int fontSize) const override;
  float LineHeight(int fontSize) const override;
};

const TextMeasurer& DefaultTextMeasurer();

bool IsWideCodepoint(char32_t codepoint);

// Decodes the code point at `pos` and moves `pos` past it. A malformed sequence yields
// U+FFFD and moves one byte, so any input terminates.
char32_t DecodeUtf8(std::string_view text, size_t& pos);

struct TextLine {
  size_t begin = 0, end = 0;  // byte range in the text; no line feed, no trailing spaces
  float width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;  // at least one, so empty text still takes a line
  float width = 0;              // widest line
  float lineHeight = 0;

  float Height() const { return lineHeight * static_cast<float>(lines.size()); }
};

// Breaks at line feeds; with wordWrap and maxWidth > 0 also where a line would grow past
// maxWidth: after the last space, around a wide character, or inside a word longer than
// the whole width. Spaces at a break hang past the edge and are not part of either line.
TextLayout LayoutText(std::string_view text, int fontSize, bool wordWrap, float maxWidth,
                      const TextMeasurer& measurer);

}  // namespace engine
