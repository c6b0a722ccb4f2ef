// The sample font bundle as a game ships it: fonts loaded from a real bundle lay out Latin,
// Chinese and Vietnamese text with nothing missing.
#include <gtest/gtest.h>

#include "engine/assets/asset_bundle.h"
#include "engine/render/text.h"

namespace engine::render {
namespace {

TEST(FontBundleTest, BundledFontsLayOutEveryScriptOfTheGame) {
  auto bundle = AssetBundle::LoadFromFile(SAMPLE_FONT_BUNDLE);
  ASSERT_NE(bundle, nullptr);
  std::shared_ptr<const Font> latin = bundle->LoadAsset<Font>("Assets/AssetsPackage/Font/DejaVuSans.ttf");
  std::shared_ptr<const Font> cjk = bundle->LoadAsset<Font>("wqy-microhei");
  ASSERT_NE(latin, nullptr);
  ASSERT_NE(cjk, nullptr);

  TextSystem& text = TextSystem::Instance();
  text.SetCjkFallbacks({cjk});
  TextSettings settings;
  settings.fontSize = 18;
  for (const char* line : {"Hot update finished", "资源更新完成，正在进入游戏", "Đang tải tài nguyên"}) {
    const TextLayout layout = text.Layout(line, latin, settings, {400, 60});
    EXPECT_EQ(layout.missingGlyphs, 0) << line;
    EXPECT_FALSE(layout.glyphs.empty()) << line;
  }
  // Without the CJK font the Chinese line has nothing to draw with but the built-in font.
  text.SetCjkFallbacks({});
  EXPECT_GT(text.Layout("资源", latin, settings, {400, 60}).missingGlyphs, 0);
}

}  // namespace
}  // namespace engine::render
