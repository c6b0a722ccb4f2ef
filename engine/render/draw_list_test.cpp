/*
 * Pins down the text of a draw list dump and uses that text to check nine-slice geometry without
 * drawing pixels. Each test builds a list, dumps it and compares strings. A change to the dump
 * format therefore breaks the slicing tests as well.
 */
#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

#include "engine/render/nine_slice.h"
#include "engine/render/render_test_util.h"

namespace engine::render {
namespace {

using testing::MakeTexture;

TEST(DrawListTest, DumpListsClipsSpacesMaterialsAndQuadsInPaintingOrder) {
  Material mask("Assets/mask.mat", "UI/GuideMask");
  auto texture = MakeTexture(4, 2, [](int, int) { return Color32{}; });
  DrawList list;
  // 20.125 is exact in binary and lies halfway between two results, so it rounds to the even digit
  // and prints as 20.12.
  list.AddRect(0, 0, 10.5f, 20.125f, {255, 0, 0, 255});
  const int clip = list.AddClipRect({1, 2, 3, 4});
  EXPECT_EQ(list.AddClipRect({1, 2, 3, 4}), clip);  // equal rects share an index
  // -0.001 rounds to "-0.00", which must come out as a plain 0.
  Quad& q = list.AddRect(-0.001f, 1, 2, 3, {1, 2, 3, 4}, texture.get(), {0, 0, 0.5f, 1});
  q.clip = clip;
  q.material = &mask;
  // Holding q across this call is fine because spaces live in a separate vector; adding another
  // quad could move it.
  q.space = list.AddSpace({{128, 80}, 2});
  q.objectId = 42;
  q.sampling = Sampling::Nearest;
  Quad turned;
  // Vertices 0 and 1 differ in x, so this quad takes the long form with all four corners.
  turned.vertices = {Vertex{{0, 0}, {0, 0}}, Vertex{{1, 1}, {0, 1}}, Vertex{{2, 0}, {1, 1}}, Vertex{{1, -1}, {1, 0}}};
  list.Add(turned);
  EXPECT_EQ(list.Dump(),
            "clip 0 (1,2)-(3,4)\n"
            "space 0 origin (128,80) scale 2\n"
            "material 0 UI/GuideMask queue 3000 Assets/mask.mat\n"
            "quad 0 rect (0,0)-(10.5,20.12) uv (0,0)-(1,1) color ff0000ff tex white\n"
            "quad 1 obj 42 rect (0,1)-(2,3) uv (0,0)-(0.5,1) color 01020304 tex 4x2 mat 0 clip 0 space 0 nearest\n"
            "quad 2 (0,0)uv(0,0) (1,1)uv(0,1) (2,0)uv(1,1) (1,-1)uv(1,0) color ffffffff tex white\n");
}

// The sprite spans texels 10 to 30 of a 40-wide atlas, so its u runs from 0.25 to 0.75, and it
// fills the full height, so v runs from 0 to 1.
std::string SliceDump(ClipRect rect, Vector4 border, float pixelsPerUnit = 1) {
  auto atlas = MakeTexture(40, 20, [](int, int) { return Color32{}; });
  atlas->SetName("atlas");
  SpriteInfo sprite;
  sprite.x = 10, sprite.y = 0, sprite.width = 20, sprite.height = 20;
  sprite.border = border;
  DrawList list;
  AppendSlicedSprite(list, rect, sprite, *atlas, {255, 255, 255, 255}, pixelsPerUnit);
  return list.Dump();
}

// The border reads left, bottom, right, top. Left 4 ends at texel 14, so u is 14/40 = 0.35; right
// 6 starts at 24/40 = 0.6; bottom 5 gives v 5/20 = 0.25 and top 2 gives 18/20 = 0.9. Slices come
// bottom row first, left to right.
TEST(NineSliceTest, BordersKeepTheirSizeWhileTheCentreStretches) {
  EXPECT_EQ(SliceDump({0, 0, 100, 50}, {4, 5, 6, 2}),
            "quad 0 rect (0,0)-(4,5) uv (0.25,0)-(0.35,0.25) color ffffffff tex atlas\n"
            "quad 1 rect (4,0)-(94,5) uv (0.35,0)-(0.6,0.25) color ffffffff tex atlas\n"
            "quad 2 rect (94,0)-(100,5) uv (0.6,0)-(0.75,0.25) color ffffffff tex atlas\n"
            "quad 3 rect (0,5)-(4,48) uv (0.25,0.25)-(0.35,0.9) color ffffffff tex atlas\n"
            "quad 4 rect (4,5)-(94,48) uv (0.35,0.25)-(0.6,0.9) color ffffffff tex atlas\n"
            "quad 5 rect (94,5)-(100,48) uv (0.6,0.25)-(0.75,0.9) color ffffffff tex atlas\n"
            "quad 6 rect (0,48)-(4,50) uv (0.25,0.9)-(0.35,1) color ffffffff tex atlas\n"
            "quad 7 rect (4,48)-(94,50) uv (0.35,0.9)-(0.6,1) color ffffffff tex atlas\n"
            "quad 8 rect (94,48)-(100,50) uv (0.6,0.9)-(0.75,1) color ffffffff tex atlas\n");
}

// Only the drawn size shrinks: the uvs still cover the full 8 and 12 texels, meeting at 18/40 =
// 0.45.
TEST(NineSliceTest, NarrowRectsShrinkTheBordersAndEmptySlicesAreLeftOut) {
  // 10 wide for borders of 8 + 12: they take 4 and 6; no centre column remains.
  EXPECT_EQ(SliceDump({0, 0, 10, 40}, {8, 0, 12, 0}),
            "quad 0 rect (0,0)-(4,40) uv (0.25,0)-(0.45,1) color ffffffff tex atlas\n"
            "quad 1 rect (4,0)-(10,40) uv (0.45,0)-(0.75,1) color ffffffff tex atlas\n");
  // No border: one quad; twice the pixels per unit doubles the border.
  EXPECT_EQ(SliceDump({0, 0, 30, 30}, {0, 0, 0, 0}), "quad 0 rect (0,0)-(30,30) uv (0.25,0)-(0.75,1) color ffffffff tex atlas\n");
  EXPECT_NE(SliceDump({0, 0, 30, 30}, {5, 0, 0, 0}, 2).find("rect (0,0)-(10,30)"), std::string::npos);
}

}  // namespace
}  // namespace engine::render
