// Goldens: whole scenes of the draw list, byte for byte (engine/render/golden_test_util.h).

#include <cstdlib>
#include <fstream>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/platform/file_test_util.h"
#include "engine/render/golden_test_util.h"
#include "engine/render/nine_slice.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_test_util.h"
#include "engine/render/text.h"

namespace engine::render {
namespace {

using testing::DejaVu;
using testing::MakeTexture;

// Every scene paints its backdrop over this size and Render allocates the same, so changing either
// number invalidates all the goldens.
constexpr int W = 256, H = 160;
constexpr Color32 BACKDROP{38, 44, 56, 255};

// The texture is static because draw lists only borrow it and are rasterised after the scene
// function returns. 15 * 17 = 255, so red and green cover their full range.
const Texture2D& Gradient() {
  static auto texture = MakeTexture(16, 16, [](int x, int y) {
    return Color32{static_cast<uint8_t>(x * 17), static_cast<uint8_t>(y * 17), 160, 255};
  });
  return *texture;
}

const Texture2D& Checker() {
  static auto texture = MakeTexture(8, 8, [](int x, int y) {
    return (x + y) % 2 ? Color32{240, 240, 240, 255} : Color32{200, 60, 60, 255};
  });
  return *texture;
}

// A 24 x 24 frame sprite: 8-pixel borders of their own colours around a light centre.
const Texture2D& FrameAtlas() {
  static auto texture = MakeTexture(24, 24, [](int x, int y) {
    // The bands are texels 0 to 7 and 16 to 23, which must agree with the border of 8 in
    // FrameSprite. The outline is tested first, so it wins over the corner and edge colours.
    const bool edgeX = x < 8 || x >= 16, edgeY = y < 8 || y >= 16;
    if (x == 0 || y == 0 || x == 23 || y == 23) return Color32{20, 20, 30, 255};
    if (edgeX && edgeY) return Color32{230, 180, 40, 255};
    if (edgeX || edgeY) return Color32{180, 120, 30, 255};
    return Color32{250, 240, 210, 230};
  });
  return *texture;
}

SpriteInfo FrameSprite() {
  SpriteInfo sprite;
  sprite.name = "frame";
  sprite.width = sprite.height = 24;
  sprite.border = {8, 8, 8, 8};
  return sprite;
}

// Layout sees only the size of the box; its position is added when the quads are appended. A
// caller that passes missing gets the count of glyphs not found.
void AddText(DrawList& list, std::string_view text, ClipRect rect, int size, TextAnchor anchor, Color32 color,
             int* missing = nullptr) {
  TextSettings settings;
  settings.fontSize = size;
  settings.alignment = anchor;
  const TextLayout layout =
      TextSystem::Instance().Layout(text, DejaVu(), settings, {rect.xMax - rect.xMin, rect.yMax - rect.yMin});
  if (missing) *missing = layout.missingGlyphs;
  TextSystem::AppendQuads(layout, list, {rect.xMin, rect.yMin}, 1, color);
}

DrawList Images() {
  DrawList list;
  list.AddRect(0, 0, W, H, BACKDROP);
  list.AddRect(10, 90, 74, 150, {255, 255, 255, 255}, &Gradient());  // bilinear, scaled up
  // Eight texels across 64 by 60 pixels make cells of 8 by 7.5, so rows cannot all be equally tall
  // under nearest sampling.
  list.AddRect(84, 90, 148, 150, {255, 255, 255, 255}, &Checker()).sampling = Sampling::Nearest;
  list.AddRect(158, 90, 222, 150, {255, 255, 255, 255}, &Gradient(), {0.25f, 0.25f, 0.75f, 0.75f});  // raw image uv rect
  list.AddRect(10, 10, 120, 70, {90, 200, 255, 255});
  // Overlaps the blue rectangle from (40, 30) to (120, 70) and the backdrop elsewhere, so the
  // blend is seen over two colours.
  list.AddRect(40, 30, 150, 80, {255, 255, 255, 128}, &Checker()).sampling = Sampling::Nearest;  // half alpha
  Quad turned;  // a diamond: the triangle path
  turned.vertices = {Vertex{{200, 12}, {0, 0}}, Vertex{{170, 42}, {0, 1}}, Vertex{{200, 72}, {1, 1}},
                     Vertex{{230, 42}, {1, 0}}};
  turned.texture = &Gradient();
  list.Add(turned);
  return list;
}

DrawList SlicedFrame() {
  DrawList list;
  list.AddRect(0, 0, W, H, BACKDROP);
  AppendSlicedSprite(list, {12, 20, 180, 140}, FrameSprite(), FrameAtlas(), {255, 255, 255, 255});
  AppendSlicedSprite(list, {196, 60, 212, 76}, FrameSprite(), FrameAtlas(), {255, 255, 255, 255});  // borders shrink
  // At 0.5 pixels per unit the 8-texel borders are drawn 4 pixels wide.
  AppendSlicedSprite(list, {196, 90, 244, 140}, FrameSprite(), FrameAtlas(), {120, 200, 255, 255}, 0.5f);
  return list;
}

DrawList ProgressBar() {
  DrawList list;
  list.AddRect(0, 0, W, H, BACKDROP);
  // The fill ends at 24 + 208 * 0.62 = 152.96, so its right edge and both sides of the handle fall
  // between whole pixels.
  const float value = 0.62f, x0 = 24, x1 = 232;
  AppendSlicedSprite(list, {x0, 64, x1, 96}, FrameSprite(), FrameAtlas(), {90, 90, 110, 255});
  AppendSlicedSprite(list, {x0, 64, x0 + (x1 - x0) * value, 96}, FrameSprite(), FrameAtlas(), {80, 220, 120, 255});
  list.AddRect(x0 + (x1 - x0) * value - 6, 58, x0 + (x1 - x0) * value + 6, 102, {250, 250, 250, 255});  // handle
  AddText(list, "62%", {x0, 100, x1, 130}, 16, TextAnchor::MiddleCenter, {255, 255, 255, 255});
  return list;
}

DrawList LatinText() {
  DrawList list;
  list.AddRect(0, 0, W, H, BACKDROP);
  AddText(list, "The quick brown fox jumps over the lazy dog.", {8, 70, 248, 152}, 18, TextAnchor::UpperLeft,
          {255, 255, 255, 255});
  AddText(list, "AVATAR Wavy To", {8, 8, 248, 60}, 24, TextAnchor::LowerRight, {255, 210, 90, 255});
  return list;
}

DrawList ChineseText() {
  DrawList list;
  list.AddRect(0, 0, W, H, BACKDROP);
  AddText(list, "你好，世界！欢迎来到游戏。今天的任务已经完成。", {8, 40, 200, 152}, 20, TextAnchor::UpperLeft,
          {255, 255, 255, 255});
  AddText(list, "中文 mixed 混排", {8, 8, 248, 36}, 16, TextAnchor::MiddleCenter, {140, 220, 255, 255});
  return list;
}

// In the escaped string, each hex escape must be followed by a backslash or a character that is
// not a hex digit, because the compiler would take a following a to f into the escape.
DrawList VietnameseText() {
  DrawList list;
  list.AddRect(0, 0, W, H, BACKDROP);
  AddText(list, "Tiếng Việt: Xin chào thế giới", {8, 110, 248, 152}, 18, TextAnchor::UpperLeft, {255, 255, 255, 255});
  // The same words decomposed: base letters followed by combining marks.
  AddText(list, "Tie\xCC\x82\xCC\x81ng Vie\xCC\xA3\xCC\x82t: Xin cha\xCC\x80o the\xCC\x82\xCC\x81 gio\xCC\x9B\xCC\x81i",
          {8, 60, 248, 102}, 18, TextAnchor::UpperLeft, {255, 230, 150, 255});
  AddText(list, "Ở Đà Nẵng, những ước mơ", {8, 8, 248, 50}, 18, TextAnchor::UpperLeft, {160, 255, 160, 255});
  return list;
}

DrawList ClippedScroll() {
  DrawList list;
  list.AddRect(0, 0, W, H, BACKDROP);
  // The left edge 40.5 and the top edge 130.5 run exactly through pixel centres, the boundary case
  // of the clip rule.
  const ClipRect viewport{40.5f, 30, 216, 130.5f};
  list.AddRect(viewport.xMin - 2, viewport.yMin - 2, viewport.xMax + 2, viewport.yMax + 2, {90, 90, 110, 255});
  list.AddRect(viewport.xMin, viewport.yMin, viewport.xMax, viewport.yMax, {20, 24, 30, 255});
  const int clip = list.AddClipRect(viewport);
  const float scroll = 13.25f;  // content moved up by a fraction of a row
  for (int row = 0; row < 6; ++row) {
    // Rows are 22 tall at a pitch of 26. Row 0 spans 121.75 to 143.75 and is cut by the top edge,
    // row 4 spans 17.75 to 39.75 and is cut by the bottom, and row 5 ends at 13.75, wholly
    // outside.
    const float top = viewport.yMax + scroll - static_cast<float>(row) * 26;
    Quad& q = list.AddRect(30, top - 22, 226, top, row % 2 ? Color32{70, 110, 170, 255} : Color32{90, 150, 90, 255});
    // Set before the text is appended: AppendQuads adds to the same list and may move the quad
    // that q refers to.
    q.clip = clip;
    TextSettings settings;
    settings.fontSize = 14;
    settings.alignment = TextAnchor::MiddleLeft;
    const TextLayout layout = TextSystem::Instance().Layout("Row " + std::to_string(row + 1), DejaVu(), settings, {180, 22});
    TextSystem::AppendQuads(layout, list, {50, top - 22}, 1, {255, 255, 255, 255}, clip);
  }
  return list;
}

DrawList GuideMask() {
  // Static because the returned list keeps a pointer to it.
  static Material mask("", GUIDE_MASK_SHADER);
  // With the space's origin at (128, 80) and scale 1, this maps to target pixel (168, 60), the
  // middle of the highlighted button.
  mask.SetVector("_Center", {40, -20, 0, 0});  // canvas units, canvas origin at the centre
  mask.SetFloat("_Silder", 24);
  DrawList list;
  list.AddRect(0, 0, W, H, BACKDROP);
  list.AddRect(148, 40, 188, 80, {240, 160, 60, 255});  // the highlighted button
  list.AddRect(20, 100, 100, 140, {90, 150, 220, 255});
  Quad& q = list.AddRect(0, 0, W, H, {0, 0, 0, 180});
  q.material = &mask;
  q.space = list.AddSpace({{W / 2.0f, H / 2.0f}, 1});
  return list;
}

// Holds a function rather than a finished list, so no texture or text layout is made until a test
// runs.
struct Scene {
  const char* name;
  DrawList (*build)();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Scene.
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

// A name serves as both golden file name and test name suffix, so it must be unique and use only
// letters, digits and underscores. Renaming a scene means renaming its picture.
const Scene SCENES[] = {
    {"images", Images},          {"sliced_frame", SlicedFrame},     {"progress_bar", ProgressBar},
    {"text_latin", LatinText},   {"text_chinese", ChineseText},     {"text_vietnamese", VietnameseText},
    {"clipped_scroll", ClippedScroll}, {"guide_mask", GuideMask},
};

Image Render(const DrawList& list) {
  Image image(W, H, {0, 0, 0, 255});
  Rasterize(list, image.View());
  return image;
}

std::filesystem::path GoldenPath(const char* name) {
  return std::filesystem::path(RENDER_GOLDEN_DIR) / (std::string(name) + ".png");
}

class GoldenTest : public ::testing::TestWithParam<Scene> {};

TEST_P(GoldenTest, MatchesItsPictureByteForByte) {
  const Scene& scene = GetParam();
  testing::ExpectMatchesGolden(Render(scene.build()), GoldenPath(scene.name));
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenTest, ::testing::ValuesIn(SCENES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GoldenCompare, NamesTheSizeOrTheFirstDifferingPixelAndHonoursTheTolerance) {
  // In update mode ExpectMatchesGolden would overwrite the golden and skip instead of comparing.
  if (std::getenv("ONDREL_UPDATE_GOLDENS")) GTEST_SKIP() << "compares fixed pictures";
  engine::testing::TempDir dir("golden-compare");
  const std::filesystem::path golden = dir / "two.png";
  ASSERT_TRUE(Image(2, 2, {10, 20, 30, 255}).WritePng(golden));

  testing::ExpectMatchesGolden(Image(2, 2, {10, 20, 30, 255}), golden);
  Image shaded(2, 2, {10, 20, 30, 255});
  // Four bytes a pixel put index 4 at the second pixel's red; 10 becomes 14, a difference of 4
  // that the channel tolerance below just admits.
  shaded.Pixels()[4] = 14;  // pixel (1, 0), red
  testing::ExpectMatchesGolden(shaded, golden, {.channel = 4});
  testing::ExpectMatchesGolden(shaded, golden, {.channel = 0, .pixels = 1});
  // The macro demands exactly one non-fatal failure containing this text; "two" comes from the
  // golden's file stem.
  EXPECT_NONFATAL_FAILURE(testing::ExpectMatchesGolden(shaded, golden), "two: 1 pixels differ, first (1, 0)");
  EXPECT_NONFATAL_FAILURE(testing::ExpectMatchesGolden(Image(3, 2, {10, 20, 30, 255}), golden), "two: size: expected 2x2 got 3x2");
  EXPECT_NONFATAL_FAILURE(testing::ExpectMatchesGolden(shaded, dir / "missing.png"), "missing.png");
}

TEST(GoldenSensitivityTest, AOnePixelLayoutShiftFailsTheGolden) {
  auto expected = Image::ReadPng(GoldenPath("text_latin"));
  ASSERT_TRUE(expected) << expected.Error();
  DrawList list = LatinText();
  // The backdrop has no texture, so it stays put and only the glyph quads move.
  for (Quad& q : list.Quads())
    if (q.texture)  // the glyphs: one pixel to the right
      for (Vertex& v : q.vertices) v.position.x += 1;
  EXPECT_FALSE(ImagesMatch(CompareImages(*expected, Render(list))));
}

TEST(GoldenSensitivityTest, TextScenesHaveNoMissingGlyphs) {
  // Starts at -1 so that a count never written cannot pass for zero.
  int missing = -1;
  DrawList list;
  for (const char* text : {"The quick brown fox", "你好，世界！欢迎来到游戏。", "Tiếng Việt: Xin chào thế giới",
                           "Tie\xCC\x82\xCC\x81ng gio\xCC\x9B\xCC\x81i", "Ở Đà Nẵng, những ước mơ"}) {
    AddText(list, text, {0, 0, 256, 160}, 18, TextAnchor::UpperLeft, {255, 255, 255, 255}, &missing);
    EXPECT_EQ(missing, 0) << text;
  }
}

}  // namespace
}  // namespace engine::render
