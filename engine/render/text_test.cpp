/*
 * Checks text layout by reading back the geometry of the placed glyphs, so no image is compared.
 * Small helpers lay a string out, take the extent of its glyph boxes and recover each line's text
 * from cluster offsets; the tests set these against expected wraps, anchors, sizes and fallback
 * counts. All of them go through the one shared TextSystem, whose glyph cache and atlas carry over
 * from test to test. The final test compares the GUI's measurer with that system.
 */
#include "engine/render/text.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/render/font_measurer.h"
#include "engine/render/render_test_util.h"

namespace engine::render {
namespace {

using testing::DejaVu;

// Starts inside out, so the first glyph replaces all four limits; a layout without glyphs leaves
// xMin above xMax.
struct Box {
  float xMin = 1e9f, yMin = 1e9f, xMax = -1e9f, yMax = -1e9f;
};

Box Bounds(const TextLayout& layout) {
  Box b;
  for (const PlacedGlyph& g : layout.glyphs) {
    b.xMin = std::min(b.xMin, g.xMin), b.yMin = std::min(b.yMin, g.yMin);
    b.xMax = std::max(b.xMax, g.xMax), b.yMax = std::max(b.yMax, g.yMax);
  }
  return b;
}

TextLayout Lay(std::string_view text, Vector2 rect, TextSettings settings = {}) {
  return TextSystem::Instance().Layout(text, DejaVu(), settings, rect);
}

// The text of each line, from the clusters of its glyphs (lines go down the rect).
std::vector<std::string> Lines(std::string_view text, float width, int size = 16) {
  TextSettings settings;
  settings.fontSize = size;
  const TextLayout layout = Lay(text, {width, 1000}, settings);
  std::vector<std::string> lines;
  std::vector<uint32_t> firsts;  // the first cluster of each line
  const float lineHeight = layout.height / static_cast<float>(std::max(1, layout.lineCount));
  for (const PlacedGlyph& g : layout.glyphs) {
    const int line = static_cast<int>((1000 - g.yMax) / lineHeight + 0.2f);
    // New slots hold the largest value, so the min below accepts whichever cluster comes first, in
    // any glyph order.
    if (static_cast<int>(firsts.size()) <= line) firsts.resize(static_cast<size_t>(line) + 1, UINT32_MAX);
    firsts[static_cast<size_t>(line)] = std::min(firsts[static_cast<size_t>(line)], g.cluster);
  }
  for (size_t i = 0; i < firsts.size(); ++i) {
    // A line runs up to the next line's first cluster, so the space or newline at the break falls
    // to the earlier line and is trimmed. For "one\ntwo" the firsts are 0 and 4, and the first
    // piece is "one\n".
    const size_t end = i + 1 < firsts.size() ? firsts[i + 1] : text.size();
    std::string line(text.substr(firsts[i], end - firsts[i]));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The widths belong to size 16, the default of Lines. An ideograph is about 16 wide, so 50 holds
// three and 35 holds two; in the comma case the second ideograph moves down with the comma,
// leaving the first line one short.
TEST(TextLayoutTest, WrapsAtSpacesBetweenIdeographsAndInsideOverlongWords) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {"alpha beta gamma", 90, {"alpha beta", "gamma"}},
      {"alpha beta gamma", 1000, {"alpha beta gamma"}},
      {"one\ntwo", 1000, {"one", "two"}},
      {"你好世界欢迎", 50, {"你好世", "界欢迎"}},
      {"你好，世界", 35, {"你", "好，", "世界"}},  // the comma never starts a line
      {"abcdefghijklmnop", 60, {"abcdef", "ghijklm", "nop"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST(TextLayoutTest, NineAnchorsPlaceTheBlock) {
  const Vector2 rect{200, 100};
  struct Case {
    TextAnchor anchor;
    int column, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0}, {TextAnchor::UpperRight, 2, 0},
      {TextAnchor::MiddleLeft, 0, 1},  {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
      {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerCenter, 1, 2}, {TextAnchor::LowerRight, 2, 2},
  };
  for (const Case& c : cases) {
    TextSettings settings;
    settings.fontSize = 20;
    settings.alignment = c.anchor;
    const Box b = Bounds(Lay("Hx", rect, settings));
    const float left = b.xMin, right = rect.x - b.xMax, top = rect.y - b.yMax, bottom = b.yMin;
    // Where the block sits in the free space: 0 at the left (top), 1 at the right (bottom).
    EXPECT_NEAR(left / (left + right), c.column / 2.0f, 0.05f) << static_cast<int>(c.anchor);
    // The tolerance is wider than the horizontal one because "Hx" has no descender, so its ink
    // sits off the middle of its line even when the block is centred exactly.
    EXPECT_NEAR(top / (top + bottom), c.row / 2.0f, 0.1f) << static_cast<int>(c.anchor);
  }
}

TEST(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
  TextSettings settings;
  settings.bestFit = true;
  settings.minSize = 8;
  settings.maxSize = 60;
  const Vector2 rect{120, 40};
  const TextLayout fitted = Lay("a few words to fit", rect, settings);
  EXPECT_GT(fitted.fontSize, 8);
  EXPECT_LT(fitted.fontSize, 60);
  EXPECT_LE(fitted.height, rect.y);
  TextSettings larger = settings;
  larger.bestFit = false;
  // One size up, with best fit off, has to overflow; this shows that the chosen size is the
  // largest and not merely one that fits.
  larger.fontSize = fitted.fontSize + 1;
  EXPECT_GT(Lay("a few words to fit", rect, larger).height, rect.y);

  settings.maxSize = 12;  // fits easily: the largest allowed
  EXPECT_EQ(Lay("ok", rect, settings).fontSize, 12);
  settings.minSize = settings.maxSize = 30;  // never fits: the smallest allowed
  EXPECT_EQ(Lay("a few words to fit", rect, settings).fontSize, 30);
}

// The escapes in the fourth case are the private use code points U+E000 and U+E001; the space
// between them is found, so two are missing.
TEST(TextLayoutTest, FallbackCountsOnlyWhatNoFontHas) {
  struct Case {
    const char* text;
    int missing;
  } cases[] = {{"Latin", 0}, {"中文和日本語のかな", 0}, {"Tiếng Việt", 0}, {"\xEE\x80\x80 \xEE\x80\x81", 2},
               {"bad \xFF\xC0 bytes", 0}};  // malformed bytes become U+FFFD, which the fonts have
  for (const Case& c : cases) EXPECT_EQ(Lay(c.text, {500, 100}).missingGlyphs, c.missing) << c.text;
}

TEST(TextLayoutTest, DecomposedVietnameseMarksSitOverTheirBase) {
  const TextLayout composed = Lay("Việt ế ở", {400, 100});
  // The same words with each mark as its own code point, such as e, U+0323, U+0302 for the first
  // vowel. A mark that took up width of its own would push xMax past the composed text.
  const TextLayout decomposed = Lay("Vie\xCC\xA3\xCC\x82t e\xCC\x82\xCC\x81 o\xCC\x9B\xCC\x89", {400, 100});
  ASSERT_FALSE(decomposed.glyphs.empty());
  EXPECT_EQ(decomposed.missingGlyphs, 0);
  // Whether the shaper composes them or stacks marks, each mark lands inside its base's column.
  const Box c = Bounds(composed), d = Bounds(decomposed);
  EXPECT_NEAR(c.xMax, d.xMax, 1);
  EXPECT_NEAR(c.yMax, d.yMax, 2);
  EXPECT_NEAR(c.yMin, d.yMin, 2);
}

TEST(TextLayoutTest, KerningAndPreferredSize) {
  TextSettings settings;
  settings.fontSize = 40;
  TextSystem& text = TextSystem::Instance();
  const float av = text.PreferredSize("AV", DejaVu(), settings).x;
  const float a = text.PreferredSize("A", DejaVu(), settings).x, v = text.PreferredSize("V", DejaVu(), settings).x;
  // The margin of 1 keeps a mere rounding difference from passing as kerning.
  EXPECT_LT(av, a + v - 1);  // the pair is kerned closer

  const Vector2 one = text.PreferredSize("Hello", DejaVu(), settings);
  const Vector2 two = text.PreferredSize("Hello\nHello", DejaVu(), settings);
  EXPECT_EQ(two.x, one.x);
  EXPECT_EQ(two.y, 2 * one.y);
  settings.lineSpacing = 2;
  // Spacing scales a single line's height too, not just the gaps between lines.
  EXPECT_NEAR(text.PreferredSize("Hello", DejaVu(), settings).y, 2 * one.y, 1);
  // Wrapped layout in a rect of the preferred width keeps one line.
  settings.lineSpacing = 1;
  // The text fills the rect exactly, so the wrap check must accept a line as wide as the rect.
  EXPECT_EQ(text.Layout("Hello world", DejaVu(), settings, text.PreferredSize("Hello world", DejaVu(), settings)).lineCount, 1);
}

TEST(TextLayoutTest, PixelsPerUnitRendersSharperGlyphsInTheSameBox) {
  TextSettings settings;
  settings.fontSize = 20;
  const TextLayout normal = Lay("Hg", {200, 100}, settings);
  settings.pixelsPerUnit = 2;
  const TextLayout sharp = Lay("Hg", {200, 100}, settings);
  const Box n = Bounds(normal), s = Bounds(sharp);
  EXPECT_NEAR(n.xMax - n.xMin, s.xMax - s.xMin, 1.5f);
  EXPECT_NEAR(n.yMax - n.yMin, s.yMax - s.yMin, 1.5f);
  // twice the texels for the same box
  const PlacedGlyph& g1 = normal.glyphs[0];
  const PlacedGlyph& g2 = sharp.glyphs[0];
  // Atlas pages share one size, so the ratio of uv widths is the ratio of texels: an H of 15
  // texels growing to 30 gives 2. The tolerance absorbs rounding to whole texels.
  EXPECT_NEAR((g2.uv.z - g2.uv.x) / (g1.uv.z - g1.uv.x), 2, 0.2);
}

TEST(FontTextMeasurerTest, MeasuresWithTheFontsTheRendererDraws) {
  const FontTextMeasurer& measurer = FontTextMeasurer::Instance();
  EXPECT_GT(measurer.Advance('W', 20), measurer.Advance('i', 20));
  EXPECT_GT(measurer.Advance(U'汉', 20), measurer.Advance('a', 20));  // from the CJK fallback
  EXPECT_EQ(measurer.Advance('\n', 20), 0);
  EXPECT_EQ(measurer.Advance('\t', 20), 4 * measurer.Advance(' ', 20));
  EXPECT_GE(measurer.LineHeight(20), 20);
  TextSettings settings;
  settings.fontSize = 20;
  float sum = 0;
  for (char c : std::string("Hello")) sum += measurer.Advance(static_cast<unsigned char>(c), 20);
  // A null font selects the built-in chain, the one the measurer uses, so shaped width and summed
  // advances should agree to within a pixel.
  EXPECT_NEAR(TextSystem::Instance().PreferredSize("Hello", nullptr, settings).x, sum, 1);
}

}  // namespace
}  // namespace engine::render
