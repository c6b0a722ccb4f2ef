#include "engine/render/gui_draw.h"

#include <gtest/gtest.h>

#include "engine/render/rasterizer.h"

namespace engine::render {
namespace {

TEST(GuiDrawTest, ConsoleCommandsFlipIntoTheTargetAndKeepTheirClip) {
  engine::DrawList gui;
  DrawCommand fill;
  fill.rect = {10, 20, 30, 40};
  fill.clip = {0, 0, 100, 50};
  fill.color = {1, 0, 0, 1};
  gui.push_back(fill);
  DrawCommand text;
  text.kind = DrawKind::Text;
  text.rect = {10, 60, 80, 20};
  text.clip = {0, 0, 100, 100};
  text.color = Color::White();
  text.text = "Hi";
  text.fontSize = 14;
  gui.push_back(text);

  DrawList list;
  AppendGuiDrawList(gui, list, 100);
  ASSERT_EQ(list.ClipRects().size(), 2u);
  EXPECT_EQ(list.ClipRects()[0], (ClipRect{0, 50, 100, 100}));  // the top half, y up
  ASSERT_GE(list.Quads().size(), 3u);  // the fill and a glyph per letter
  const Quad& rect = list.Quads()[0];
  EXPECT_EQ(rect.vertices[0].position, (Vector2{10, 40}));
  EXPECT_EQ(rect.vertices[2].position, (Vector2{40, 80}));
  EXPECT_EQ(rect.clip, 0);
  for (size_t i = 1; i < list.Quads().size(); ++i) {
    const Quad& glyph = list.Quads()[i];
    EXPECT_NE(glyph.texture, nullptr);
    EXPECT_GE(glyph.vertices[0].position.x, 10);
    EXPECT_GE(glyph.vertices[0].position.y, 20);  // inside the label's box, y up: 20..40
    EXPECT_LE(glyph.vertices[2].position.y, 40);
  }

  Image image(100, 100, {0, 0, 0, 255});
  Rasterize(list, image.View());
  EXPECT_EQ(image.At(20, 30), (Color32{255, 0, 0, 255}));  // the fill, inside its clip
  EXPECT_EQ(image.At(20, 55), (Color32{0, 0, 0, 255}));    // the fill, cut by its clip
  int lit = 0;
  for (int y = 60; y < 80; ++y)
    for (int x = 10; x < 90; ++x) lit += image.At(x, y).r > 128;
  EXPECT_GT(lit, 10);  // the label shows
}

}  // namespace
}  // namespace engine::render
