#include "engine/render/rasterizer.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/render_test_util.h"

namespace engine::render {
namespace {

using testing::MakeTexture;

constexpr Color32 WHITE{255, 255, 255, 255};

Vertex V(float x, float y) { return {{x, y}, {0, 0}}; }

// Which pixels (row 0 at the top) a list paints onto a transparent target.
std::string CoverageMap(const DrawList& list, int w, int h) {
  Image image(w, h);
  Rasterize(list, image.View());
  std::string map;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) map += image.At(x, y).a ? '#' : '.';
    map += '\n';
  }
  return map;
}

TEST(RasterizerTest, MulDiv255RoundsEveryProductToNearest) {
  for (uint32_t x = 0; x < 256; ++x)
    for (uint32_t y = 0; y < 256; ++y)
      ASSERT_EQ(MulDiv255(x, y), static_cast<uint8_t>(std::lround(x * y / 255.0))) << x << " * " << y;
}

TEST(RasterizerTest, BlendOverRoundsHalfAlpha) {
  struct Case {
    Color32 destination, source, expected;
  } cases[] = {
      {{0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
      {{200, 100, 0, 255}, {0, 0, 255, 0}, {200, 100, 0, 255}},     // transparent source changes nothing
      {{200, 100, 0, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}},         // opaque source replaces
      {{0, 0, 0, 0}, {255, 0, 0, 128}, {128, 0, 0, 128}},           // over transparent keeps the source alpha
      {{10, 20, 30, 100}, {250, 250, 250, 51}, {58, 66, 74, 131}},  // a = 51 + 100 * 204 / 255
  };
  for (const Case& c : cases) {
    const Color32 out = BlendOver(c.destination, c.source);
    EXPECT_EQ(out, c.expected) << int{out.r} << "," << int{out.g} << "," << int{out.b} << "," << int{out.a};
  }
}

TEST(RasterizerTest, PixelCentresDecideCoverage) {
  struct Case {
    float x0, y0, x1, y1;
    const char* map;  // 4 x 3 target
  } cases[] = {
      {0, 0, 2, 1, "....\n....\n##..\n"},
      {0.5f, 0, 1.5f, 3, "#...\n#...\n#...\n"},  // a centre on the left edge is in
      {0.6f, 0, 1.5f, 3, "....\n....\n....\n"},  // no centre inside
      {1.4f, 0.6f, 3.4f, 2.6f, ".##.\n.##.\n....\n"},
      {3, 2.5f, 9, 9, "....\n....\n....\n"},     // a centre on the bottom edge (y up) is out
      {3, -5, 9, 0.5f, "....\n....\n...#\n"},    // and on the top edge in
      {-5, -5, 0.5f, 9, "....\n....\n....\n"},   // and on the right edge
  };
  for (const Case& c : cases) {
    DrawList list;
    list.AddRect(c.x0, c.y0, c.x1, c.y1, WHITE);
    EXPECT_EQ(CoverageMap(list, 4, 3), c.map) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
  }
}

// Two half-transparent shapes that share an edge: a pixel painted twice would be darker.
TEST(RasterizerTest, SharedEdgesArePaintedOnce) {
  struct Case {
    const char* name;
    std::vector<Quad> quads;
  };
  auto rect = [](float x0, float y0, float x1, float y1) {
    DrawList l;
    return l.AddRect(x0, y0, x1, y1, {255, 255, 255, 128});
  };
  Quad left = rect(0, 0, 7.5f, 16), right = rect(7.5f, 0, 16, 16);
  Quad lower = rect(0, 0, 16, 5.5f), upper = rect(0, 5.5f, 16, 16);
  // A turned square split along its diagonal runs through the triangle path twice.
  Quad turned;
  turned.color = {255, 255, 255, 128};
  turned.vertices = {V(8, 0.3f), V(0.2f, 8), V(8, 15.7f), V(15.8f, 8)};
  Quad a = turned, b = turned;
  a.vertices = {V(1.3f, 0.7f), V(1.3f, 0.7f), V(14.6f, 15.1f), V(0.4f, 13.2f)};
  b.vertices = {V(1.3f, 0.7f), V(15.2f, 2.1f), V(14.6f, 15.1f), V(14.6f, 15.1f)};
  const Case cases[] = {{"columns", {left, right}}, {"rows", {lower, upper}}, {"diamond", {turned}}, {"triangles", {a, b}}};
  for (const Case& c : cases) {
    DrawList list;
    for (const Quad& q : c.quads) list.Add(q);
    Image image(16, 16, {0, 0, 0, 255});
    const RasterStats stats = Rasterize(list, image.View());
    int painted = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const Color32 p = image.At(x, y);
        ASSERT_TRUE(p.r == 0 || p.r == 128) << c.name << " pixel " << x << "," << y << " = " << int{p.r};
        painted += p.r == 128;
      }
    EXPECT_EQ(static_cast<uint64_t>(painted), stats.pixels) << c.name;
    EXPECT_GT(painted, 0) << c.name;
  }
}

TEST(RasterizerTest, NearestAndBilinearSamplingAreExact) {
  // 2 x 1 texture, black then white, stretched over 4 pixels.
  auto texture = MakeTexture(2, 1, [](int x, int) { return x ? WHITE : Color32{0, 0, 0, 255}; });
  struct Case {
    Sampling sampling;
    uint8_t expected[4];
  } cases[] = {
      {Sampling::Nearest, {0, 0, 255, 255}},
      {Sampling::Bilinear, {0, 64, 191, 255}},  // centres at texel 0.25, 0.75, 1.25, 1.75, clamped at the edges
  };
  for (const Case& c : cases) {
    DrawList list;
    list.AddRect(0, 0, 4, 1, WHITE, texture.get()).sampling = c.sampling;
    Image image(4, 1);
    Rasterize(list, image.View());
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.At(x, 0).r, c.expected[x]) << "pixel " << x;
  }
}

TEST(RasterizerTest, TextureRowZeroIsTheTopAndUvRectsPickASubImage) {
  auto texture = MakeTexture(2, 2, [](int x, int y) {
    return Color32{static_cast<uint8_t>(x * 100), static_cast<uint8_t>(y * 100), 7, 255};
  });
  DrawList list;
  list.AddRect(0, 0, 2, 2, WHITE, texture.get());
  list.AddRect(2, 0, 3, 1, WHITE, texture.get(), {0.5f, 0.5f, 1, 1});  // the texture's top-right texel
  Image image(3, 2);
  Rasterize(list, image.View());
  EXPECT_EQ(image.At(0, 0), (Color32{0, 0, 7, 255}));
  EXPECT_EQ(image.At(1, 1), (Color32{100, 100, 7, 255}));
  EXPECT_EQ(image.At(2, 1), (Color32{100, 0, 7, 255}));
}

TEST(RasterizerTest, ColourMultipliesTheTexelAndClipRectsCut) {
  auto texture = MakeTexture(1, 1, [](int, int) { return Color32{200, 100, 50, 255}; });
  DrawList list;
  Quad& q = list.AddRect(0, 0, 4, 4, {255, 128, 0, 255}, texture.get());
  q.clip = list.AddClipRect({1, 1, 2.6f, 9});
  Image image(4, 4);
  Rasterize(list, image.View());
  std::string map;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) map += image.At(x, y).a ? '#' : '.';
  EXPECT_EQ(map, ".##..##..##.....");
  EXPECT_EQ(image.At(1, 0), (Color32{200, 50, 0, 255}));
}

TEST(RasterizerTest, BadQuadsPaintNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  DrawList list;
  list.AddRect(nan, 0, 4, 4, WHITE);
  list.AddRect(0, 0, inf, 4, WHITE);
  list.AddRect(0, 0, 4, 4, WHITE, nullptr, {0, 0, nan, 1});
  list.AddRect(0, 0, 4, 4, WHITE).clip = 7;  // no such clip rect
  list.AddRect(2, 2, 2, 4, WHITE);           // no area
  list.AddRect(-3e9f, -3e9f, 3e9f, 3e9f, WHITE);
  auto texture = MakeTexture(4000, 1, [](int, int) { return WHITE; });
  list.AddRect(0, 0, 4, 4, WHITE, texture.get(), {-1e6f, 0, 1e6f, 1});  // billions of texels a pixel
  Material mask("", GUIDE_MASK_SHADER);
  mask.SetVector("_Center", {nan, 0, 0, 0});
  list.AddRect(0, 0, 4, 4, {0, 0, 0, 0}).material = &mask;  // transparent: nothing, even with a broken mask
  Image image(4, 4);
  EXPECT_EQ(Rasterize(list, image.View()).pixels, 0u);
  EXPECT_EQ(image, Image(4, 4));
}

TEST(RasterizerTest, GuideMaskClearsACircleInCanvasUnits) {
  Material mask("", GUIDE_MASK_SHADER);
  mask.SetVector("_Center", {-2, 1, 0, 0});
  mask.SetFloat("_Silder", 1.5f);
  DrawList list;
  Quad& q = list.AddRect(0, 0, 40, 40, {0, 0, 0, 200});
  q.material = &mask;
  q.space = list.AddSpace({{20, 20}, 4});  // hole centre at target (12, 24), radius 6
  Image image(40, 40, {255, 255, 255, 255});
  Rasterize(list, image.View());
  const auto at = [&](int x, int yUp) { return image.At(x, 39 - yUp).r; };
  EXPECT_EQ(at(12, 24), 255);  // inside: untouched
  EXPECT_EQ(at(14, 21), 255);
  EXPECT_EQ(at(30, 5), 55);    // outside: darkened by the quad's alpha
  EXPECT_EQ(at(12, 33), 55);
  const uint8_t edge = at(17, 23);  // centre 5.52 from the hole's centre: part way
  EXPECT_GT(edge, 55);
  EXPECT_LT(edge, 255);

  mask.SetFloat("_Slider", 0);  // the other property name wins when present
  Image closed(40, 40, {255, 255, 255, 255});
  Rasterize(list, closed.View());
  EXPECT_EQ(closed.At(12, 39 - 24).r, 55);
}


// Moving a scaled, tinted image by whole pixels moves its picture and nothing else, wherever it
// lands on the target: a scrolling list must not shimmer.
TEST(RasterizerTest, WholePixelMovesShiftThePictureExactly) {
  auto texture = MakeTexture(64, 64, [](int x, int y) {
    return Color32{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), static_cast<uint8_t>(x * y), static_cast<uint8_t>(40 + x + y)};
  });
  const auto picture = [&](float x, float y) {
    DrawList list;
    list.AddRect(x + 0.3f, y + 0.6f, x + 48.3f, y + 37.6f, {250, 200, 100, 230}, texture.get());
    Image image(400, 300, {10, 20, 30, 255});
    Rasterize(list, image.View());
    return image;
  };
  const Image reference = picture(0, 0);
  for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {37, 11}, {251, 203}, {333, 250}}) {
    const Image moved = picture(static_cast<float>(dx), static_cast<float>(dy));
    int differing = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) differing += !(moved.At(x + dx, 299 - (y + dy)) == reference.At(x, 299 - y));
    EXPECT_EQ(differing, 0) << "moved by " << dx << "," << dy;
  }
}

// The span kernels (four pixels a step, row caches, opaque copies, clear skips, tails) must give
// the bytes of the per-pixel path. A guide mask whose hole lies far off the target covers every
// pixel fully, so the same quad under it takes the per-pixel path: both must agree for every
// scale, mirror, offset, tint, sampling and clip.
TEST(RasterizerTest, SpanKernelsMatchThePerPixelPath) {
  std::mt19937 random(7);
  const auto next = [&](uint32_t n) { return static_cast<int>(random() % n); };
  const auto real = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(random() % 10001) / 10000.0f; };
  const auto color = [&] {
    const uint8_t alpha[] = {0, 255, 255, 128, static_cast<uint8_t>(next(256))};
    return Color32{static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256)),
                   alpha[next(5)]};
  };
  Material farHole("", GUIDE_MASK_SHADER);
  farHole.SetVector("_Center", {-1e6f, -1e6f, 0, 0});
  const Color32 tints[] = {WHITE, {255, 255, 255, 160}, {255, 255, 255, 1}, {200, 90, 30, 255}, {10, 250, 128, 77}};
  for (int trial = 0; trial < 600; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int tw = 1 + next(13), th = 1 + next(9);
    auto texture = MakeTexture(tw, th, [&](int, int) { return color(); });
    Image background(37, 23);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) {
        const Color32 c = color();
        uint8_t* p = background.View().Row(y) + x * 4;
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    const float x0 = next(4) == 0 ? static_cast<float>(next(30)) : real(-6, 30);
    const float y0 = next(4) == 0 ? static_cast<float>(next(18)) : real(-6, 18);
    const float w = next(3) == 0 ? static_cast<float>(tw * (1 + next(3))) : real(0.5f, 30);
    const float h = next(3) == 0 ? static_cast<float>(th * (1 + next(2))) : real(0.5f, 20);
    Vector4 uv{0, 0, 1, 1};
    if (next(3) == 0) uv = {real(-0.5f, 0.5f), real(-0.5f, 0.5f), real(-1.5f, 1.5f), real(-1.5f, 1.5f)};
    DrawList list;
    Quad& q = list.AddRect(x0, y0, x0 + w, y0 + h, tints[next(5)], next(8) == 0 ? nullptr : texture.get(), uv);
    q.sampling = next(2) == 0 ? Sampling::Nearest : Sampling::Bilinear;
    if (next(4) == 0) q.clip = list.AddClipRect({real(-2, 20), real(-2, 12), real(10, 40), real(8, 25)});
    // Drawn three times: a repeated quad is sampled, then resampled into a block, then blended
    // from the block.
    const Quad once = q;
    list.Add(once);
    list.Add(once);

    Image spans = background, perPixel = background;
    const RasterStats painted = Rasterize(list, spans.View());
    for (Quad& each : list.Quads()) each.material = &farHole;
    EXPECT_EQ(Rasterize(list, perPixel.View()).pixels, painted.pixels);
    const ImageDifference difference = CompareImages(perPixel, spans);
    ASSERT_TRUE(ImagesMatch(difference)) << difference.firstDifference << " quad " << x0 << "," << y0 << " " << w << "x" << h
                                         << " texture " << tw << "x" << th << " uv " << uv.x << "," << uv.y << ","
                                         << uv.z << "," << uv.w;
  }
}

}  // namespace
}  // namespace engine::render
