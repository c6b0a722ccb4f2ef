/*
 * Lays out short strings with LayoutText and the default measurer, then checks the resulting
 * lines, widths and heights against sums worked out by hand. DecodeUtf8 and ApproxTextMeasurer are
 * also called directly, because the line breaks depend on what they return. Malformed bytes go
 * through both paths: first decoded alone, then laid out as text.
 */
#include "engine/imgui/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Lines hold byte offsets into the text, end exclusive, so this works only with the same string
// that was laid out.
std::vector<std::string> Lines(std::string_view text, const TextLayout& layout) {
  std::vector<std::string> out;
  for (const TextLine& l : layout.lines) out.emplace_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

// Font size 10: narrow characters advance 5 px, wide ones 10 px, lines are 12 px.
struct WrapCase {
  const char* name;
  std::string text;
  float maxWidth;
  bool wordWrap;
  std::vector<std::string> lines;
};

TEST(TextLayoutTest, WrapsAtSpacesWideCharactersAndInsideOverlongWords) {
  // Widths that fit exactly do not break: at 20 px "abcd" fills the line with 4 x 5. In "ab中文" at
  // 25 px, "ab中" takes 20 and the next wide character would make 30, so it moves down.
  const std::vector<WrapCase> cases = {
      {"two words", "hello world", 30, true, {"hello", "world"}},
      {"fits", "hello world", 55, true, {"hello world"}},
      {"word longer than line", "abcdefghij", 20, true, {"abcd", "efgh", "ij"}},
      {"break then overlong", "a bcdefghij", 20, true, {"a", "bcde", "fghi", "j"}},
      {"spaces hang at break", "aa   bb", 20, true, {"aa", "bb"}},
      {"line feeds", "a\n\nb\n", 100, true, {"a", "", "b", ""}},
      {"no wrap keeps lines", "hello world", 10, false, {"hello world"}},
      {"zero width does not wrap", "hello world", 0, true, {"hello world"}},
      {"cjk breaks anywhere", "中文字符", 25, true, {"中文", "字符"}},
      {"before a wide char", "ab中文", 25, true, {"ab中", "文"}},
      {"wide char then word", "中abc def", 30, true, {"中abc", "def"}},
      {"empty", "", 50, true, {""}},
  };
  for (const WrapCase& c : cases) {
    const TextLayout layout = LayoutText(c.text, 10, c.wordWrap, c.maxWidth, DefaultTextMeasurer());
    EXPECT_EQ(Lines(c.text, layout), c.lines) << c.name;
    // Lines that were not wrapped may exceed the limit: "hello world" is 55 px wide in both the
    // no-wrap and the zero-width case.
    if (c.wordWrap && c.maxWidth > 0) {
      for (const TextLine& line : layout.lines) EXPECT_LE(line.width, c.maxWidth) << c.name;
    }
    // Empty lines count too: "a\n\nb\n" has four lines and so 48 px, and empty text still has one
    // line of 12 px.
    EXPECT_FLOAT_EQ(layout.Height(), 12.0f * static_cast<float>(c.lines.size())) << c.name;
  }
}

TEST(TextLayoutTest, WidthsExcludeHangingSpaces) {
  const TextLayout layout = LayoutText("ab  cd 中", 10, true, 25, DefaultTextMeasurer());
  // "ab" and two spaces take 20 px, and "cd" would bring that to 30, so the line breaks there. The
  // second line is 10 + 5 + 10 = 25 px, which still fits, and its inner space counts.
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_FLOAT_EQ(layout.lines[0].width, 10);  // "ab"
  EXPECT_FLOAT_EQ(layout.lines[1].width, 25);  // "cd 中"
  EXPECT_FLOAT_EQ(layout.width, 25);
}

TEST(TextLayoutTest, MalformedUtf8DecodesAsReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::vector<char32_t> codepoints;
  };
  const std::vector<Case> cases = {
      {"a\xC3\xA9", {'a', 0xE9}},
      {"\xE4\xB8\xAD", {0x4E2D}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xFF\xFE", {0xFFFD, 0xFFFD}},
      {"\xE4\xB8", {0xFFFD, 0xFFFD}},          // truncated
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},          // overlong
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
      {"\xE4z", {0xFFFD, 'z'}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    // The loop relies on DecodeUtf8 moving pos forward on bad input as well. In these cases a
    // sequence that cannot be decoded gives one U+FFFD for each of its bytes.
    for (size_t pos = 0; pos < c.bytes.size();) got.push_back(DecodeUtf8(c.bytes, pos));
    EXPECT_EQ(got, c.codepoints) << testing::PrintToString(c.bytes);
  }
  const std::string junk = "\xFF\xFF\xFF\xFF\xFF\xFF";
  // Three lines mean two replacement characters per line: they measure as narrow, so 10 px fits in
  // 12 and a third would need 15.
  EXPECT_EQ(LayoutText(junk, 10, true, 12, DefaultTextMeasurer()).lines.size(), 3u);
}

TEST(TextLayoutTest, ApproximateMetrics) {
  const ApproxTextMeasurer m;
  // Advances scale with the font size: half of it for a narrow character, all of it for a wide
  // one, twice for a tab.
  EXPECT_FLOAT_EQ(m.Advance('a', 25), 12.5f);
  EXPECT_FLOAT_EQ(m.Advance(U'中', 25), 25);
  EXPECT_FLOAT_EQ(m.Advance(U'あ', 20), 20);
  EXPECT_FLOAT_EQ(m.Advance('\t', 10), 20);
  EXPECT_FLOAT_EQ(m.Advance('\r', 10), 0);
  EXPECT_FLOAT_EQ(m.LineHeight(25), 30);
}

}  // namespace
}  // namespace engine
