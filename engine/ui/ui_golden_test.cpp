// Goldens of whole UI trees through canvas, layout and the rasteriser, byte for byte
// (engine/render/golden_test_util.h).

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/golden_test_util.h"
#include "engine/render/rasterizer.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

using testing::UiHarness;

// Fills the texture by asking f for each pixel. Rows are packed with four bytes a pixel, so in an
// 8-wide texture pixel (2, 1) starts at byte (1 * 8 + 2) * 4 = 40.
std::shared_ptr<const Texture2D> MakeTexture(int width, int height, const std::function<render::Color32(int, int)>& f) {
  auto texture = std::make_shared<Texture2D>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const render::Color32 c = f(x, y);
      uint8_t* p = &texture->MutablePixels()[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  texture->Apply();
  return texture;
}

std::shared_ptr<const Sprite> Checker() {
  // Built once and shared by the images that use it. Pixels with an even x + y are red, so (0, 0)
  // is red and (1, 0) light.
  static auto sprite = Sprite::FromTexture(MakeTexture(8, 8, [](int x, int y) {
    return (x + y) % 2 ? render::Color32{240, 240, 240, 255} : render::Color32{200, 60, 60, 255};
  }));
  return sprite;
}

// A 24 x 24 frame: 8-pixel borders around a light centre.
std::shared_ptr<const Sprite> Frame() {
  static auto sprite = [] {
    // The border is set on a copy of the sprite that this function owns, before it is handed out
    // as const.
    auto s = std::make_shared<Sprite>(*Sprite::FromTexture(MakeTexture(24, 24, [](int x, int y) {
      // 24 pixels split into three bands on each axis: 0 to 7, 8 to 15 and 16 to 23.
      const bool edgeX = x < 8 || x >= 16, edgeY = y < 8 || y >= 16;
      // The tests run from narrow to wide: an outline pixel also lies in an edge band, and a
      // corner pixel passes the edge test below, so another order would paint over them.
      if (x == 0 || y == 0 || x == 23 || y == 23) return render::Color32{20, 20, 30, 255};
      if (edgeX && edgeY) return render::Color32{230, 180, 40, 255};
      if (edgeX || edgeY) return render::Color32{180, 120, 30, 255};
      return render::Color32{250, 240, 210, 230};
    })));
    s->info.border = {8, 8, 8, 8};
    return std::shared_ptr<const Sprite>(s);
  }();
  return sprite;
}

// The scenes place their rects for this 320 x 200 screen; another size would change the pictures.
UiHarness::Options Small() {
  UiHarness::Options options;
  options.screenWidth = 320;
  options.screenHeight = 200;
  return options;
}

void PanelWithImages(UiHarness& ui) {
  Image& panel = ui.AddImage("Panel", {10, 10, 300, 180}, nullptr, Color{0.15f, 0.17f, 0.22f, 1});
  RectTransform* p = panel.GetRectTransform();
  ui.AddImage("Red", {10, 100, 80, 60}, p, Color{0.9f, 0.2f, 0.2f, 1});
  Image& checker = ui.AddImage("Checker", {100, 100, 80, 60}, p);
  checker.sprite = Checker();
  Image& faded = ui.AddImage("Faded", {190, 100, 80, 60}, p, Color{0.2f, 0.6f, 0.9f, 1});
  faded.GetSceneObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image& aspect = ui.AddImage("Aspect", {10, 10, 160, 80}, p);
  aspect.sprite = Checker();
  // The sprite is square and the rect is 160 x 80, so the picture shows whether the aspect is kept
  // or the checker is stretched.
  aspect.preserveAspect = true;
  RectTransform& turned = ui.AddRect("Turned", {200, 20, 60, 40}, p);
  // The rect (200, 20, 60, 40) has its centre at (200 + 30, 20 + 20) = (230, 40). With the pivot
  // moved to the middle, the position must name that centre to keep the rect in place, and the
  // turn goes around it.
  turned.SetPivot({0.5f, 0.5f});
  turned.SetAnchoredPosition({230, 40});
  turned.SetLocalEulerAngles({0, 0, 30});
  turned.GetSceneObject()->AddComponent<Image>()->color = Color{0.3f, 0.8f, 0.3f, 1};
}

void SlicedFrame(UiHarness& ui) {
  Image& frame = ui.AddImage("Frame", {20, 20, 280, 160});
  frame.sprite = Frame();
  frame.type = ImageType::Sliced;
  // A tight case for slicing: at one unit a pixel, two 8-pixel borders leave 24 x 4 of this 40 x
  // 20 rect for the centre, against 264 x 144 in the large frame.
  Image& small = ui.AddImage("Small", {140, 90, 40, 20});
  small.sprite = Frame();
  small.type = ImageType::Sliced;
}

void ProgressSlider(UiHarness& ui) {
  Slider& slider = ui.Add<Slider>("Progress", {20, 90, 280, 20});
  RectTransform* s = slider.GetSceneObject()->GetComponent<RectTransform>();
  ui.AddImage("Background", {0, 0, 280, 20}, s, Color{0.2f, 0.2f, 0.25f, 1});
  Image& fill = ui.AddImage("Fill", {0, 0, 0, 0}, s, Color{0.3f, 0.75f, 0.35f, 1});
  // The fill has no size of its own, so the width it shows has to come from the slider.
  fill.GetRectTransform()->SetSizeDelta({0, 0});
  slider.fillRect = fill.GetRectTransform();
  slider.SetValue(0.62f);
}

void Labels(UiHarness& ui) {
  ui.AddImage("Back", {0, 0, 320, 200}, nullptr, Color{0.1f, 0.1f, 0.12f, 1});
  const char* lines[] = {"Hello, world! Kerning: AV To", "你好，世界。更新资源", "Tiếng Việt có dấu: ằ ẫ ợ"};
  for (int i = 0; i < 3; ++i) {
    // The rows start at y 140, 80 and 20; each is 50 high, which leaves a gap of 10.
    Text& text = ui.Add<Text>("Line" + std::to_string(i), {10, 140.0f - 60.0f * static_cast<float>(i), 300, 50});
    text.SetText(lines[i]);
    text.fontSize = 20;
    text.alignment = TextAnchor::MiddleLeft;
    text.color = Color{0.95f, 0.95f, 0.9f, 1};
    // Names the line whose characters the font lacks, which a differing picture alone would not
    // tell.
    EXPECT_EQ(text.MissingGlyphs(), 0) << lines[i];
  }
}

void ClippedScrollView(UiHarness& ui) {
  ScrollRect& scroll = ui.AddScrollView("List", {40, 30, 240, 140}, {240, 400});
  scroll.GetSceneObject()->AddComponent<RectMask2D>();
  RectTransform* content = scroll.content.Get();
  auto* grid = content->GetSceneObject()->AddComponent<GridLayoutGroup>();
  // Three columns fill the 240 units exactly: 5 + 3 * 70 + 2 * 10 + 5.
  grid->cellSize = {70, 45};
  grid->spacing = {10, 10};
  grid->padding = {5, 5, 5, 5};
  for (int i = 0; i < 15; ++i) {
    // Runs from 0 to 1 over the 15 cells, so each has its own colour and a swapped or shifted cell
    // shows. Cell 7 has t = 0.5, which gives red 0.6 and green 0.55.
    const float t = static_cast<float>(i) / 14;
    ui.AddImage("Cell" + std::to_string(i), {0, 0, 10, 10}, content, Color{0.9f - 0.6f * t, 0.3f + 0.5f * t, 0.4f, 1});
  }
  // The scroll position is a share of the content's hidden height, so the layout is brought up to
  // date before it is set.
  Canvas::ForceUpdateCanvases();
  scroll.SetVerticalNormalizedPosition(0.45f);
}

void GuideMask(UiHarness& ui) {
  ui.AddImage("Back", {0, 0, 320, 200}, nullptr, Color{0.8f, 0.8f, 0.75f, 1});
  // The centre is (230, 140); less the canvas's own centre (160, 100), that is the (70, 40) handed
  // to the mask's material.
  ui.AddButton("Target", {200, 120, 60, 40}).targetGraphic->color = Color{0.2f, 0.5f, 0.9f, 1};
  // Added last so that it is drawn over the background and the button.
  Image& mask = ui.AddImage("Mask", {0, 0, 320, 200}, nullptr, Color{0, 0, 0, 0.7f});
  auto material = std::make_shared<Material>("GuideMask.mat", render::GUIDE_MASK_SHADER);
  // Canvas units are relative to the canvas's centre: the target's centre is (70, 40) there.
  material->SetVector("_Center", {70, 40, 0, 0});
  material->SetFloat("_Slider", 36);
  mask.material = material;
}

struct Scene {
  const char* name;
  void (*build)(UiHarness&);
};

// Each name is both the golden's file name and the test's suffix, so it must be unique and keep to
// letters, digits and underscores. Renaming a scene means renaming its PNG.
const Scene SCENES[] = {
    {"ui_panel_images", PanelWithImages}, {"ui_sliced_frame", SlicedFrame}, {"ui_progress_slider", ProgressSlider},
    {"ui_text", Labels},                  {"ui_clipped_scroll", ClippedScrollView}, {"ui_guide_mask", GuideMask},
};

std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(UI_GOLDEN_DIR) / (name + ".png");
}

class UiGoldenTest : public ::testing::TestWithParam<Scene> {};

TEST_P(UiGoldenTest, MatchesItsPictureByteForByte) {
  const Scene& scene = GetParam();
  UiHarness ui(Small());
  scene.build(ui);
  ui.Step();
  render::testing::ExpectMatchesGolden(ui.Render(), GoldenPath(scene.name), {}, "\n" + ui.DrawListDump());
}

INSTANTIATE_TEST_SUITE_P(Scenes, UiGoldenTest, ::testing::ValuesIn(SCENES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UiGoldenSensitivityTest, AOnePixelLayoutChangeFailsTheGolden) {
  auto expected = render::Image::ReadPng(GoldenPath("ui_clipped_scroll"));
  ASSERT_TRUE(expected) << expected.Error();
  UiHarness ui(Small());
  ClippedScrollView(ui);
  ui.Step();
  // The unchanged scene has to match first; otherwise the mismatch below would say nothing about
  // the spacing.
  ASSERT_TRUE(render::ImagesMatch(render::CompareImages(*expected, ui.Render())));
  auto* grid = SceneObject::Find("Canvas/List/Content")->GetComponent<GridLayoutGroup>();
  // Three columns now need 5 + 210 + 22 + 5 = 242 units, two more than the content has.
  grid->spacing.x = 11;
  ui.Step();
  EXPECT_FALSE(render::ImagesMatch(render::CompareImages(*expected, ui.Render())));
}

}  // namespace
}  // namespace engine::ui
