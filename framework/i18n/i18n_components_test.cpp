// Fonts per language from a real font list template and font bundle, and the two components
// that follow the language, on a real UI tree.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/asset_bundle.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/platform/atomic_file.h"
#include "engine/render/golden_test_util.h"
#include "engine/settings/settings_store.h"
#include "engine/testing/ui_harness.h"
#include "framework/core/event_dispatcher.h"
#include "framework/i18n/i18n.h"
#include "framework/i18n/i18n_image.h"
#include "framework/i18n/i18n_test_util.h"
#include "framework/i18n/i18n_text.h"
#include "framework/i18n/language_mgr.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resources_test_util.h"

namespace {

namespace fs = std::filesystem;
using restest::LogCapture;

using i18ntest::Environment;


// Both font files must exist on the machine that runs the tests; FileText reports a missing one as
// a failure.
const char* const SYSTEM_CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char* const SYSTEM_LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A failed read is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value; the test then goes on with an empty text.
std::string FileText(const char* path) {
  auto text = engine::ReadWholeFile(path);
  EXPECT_TRUE(text) << text.Error();
  return text ? *text : std::string();
}

// One uri per language, so each language's font is its own asset.
const std::vector<std::string> FONT_URIS = {"Font/zh_cn.ttc", "Font/zh_tw.ttc", "Font/english.ttf",
                                            "Font/vietnamese.ttf", "Font/portuguese.ttf"};

std::string FontListTemplate(const std::vector<std::string>& uris) {
  nlohmann::json list = uris;
  // The extra braces around the component make "components" an array that holds one object, which
  // is the form FindFontTest looks for.
  nlohmann::json doc = {{"template", 1},
                        {"root", {{"name", "FontList"}, {"components", {{{"type", "FontTest"}, {"fields", {{"fontList", list}}}}}}}}};
  return doc.dump();
}

void WritePackaged(const std::string& bundle, const std::vector<std::pair<std::string, std::string>>& assets) {
  restest::WriteBundle(Environment::Root() / "packaged" / "res" / bundle, assets);
}

// Only two font files lie behind the five uris, so the tests tell fonts apart by pointer and not
// by what they draw.
void WriteFonts() {
  std::string cjk = FileText(SYSTEM_CJK), latin = FileText(SYSTEM_LATIN);
  WritePackaged("font.bundle", {{FONT_URIS[0], cjk}, {FONT_URIS[1], cjk}, {FONT_URIS[2], latin},
                                {FONT_URIS[3], latin}, {FONT_URIS[4], latin}});
}

void UseStrings() {
  const std::string table = R"(<i18nAppStrings>
    <item key="start" value_zh="开始游戏" value_zh_tw="開始遊戲" english="Start game" Vietnamese="Bắt đầu trò chơi" Portuguese="Iniciar jogo"/>
    <item key="mixed" value_zh="Start 开始 Bắt đầu 開始" english="Start 开始 Bắt đầu 開始"/>
  </i18nAppStrings>)";
  fs::path path = Environment::Root() / "cfg" / "normalcfg.bundle";
  restest::WriteBundle(path, {{"Config/i18nAppStrings.xml", table}});
  BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(path);
  // Reload also loads the font list, so a test that needs fonts writes its font and gui bundles
  // before it calls UseStrings.
  I18N::instance().Reload();
}

// Loads the uri through BundleMgr as FontTest::Font does, so a pointer equal to GetFont's shows
// that both calls gave the same asset.
std::shared_ptr<const engine::Font> FontOf(int language) {
  return std::dynamic_pointer_cast<const engine::Font>(BundleMgr::instance().LoadAsset(FONT_URIS[static_cast<size_t>(language)]));
}

TEST(I18NFontsTest, EachLanguageGetsItsOwnFontAndOthersGetEnglish) {
  WriteFonts();
  WritePackaged("gui.bundle", {{"GUI/Font/FontList.prefab", FontListTemplate(FONT_URIS)}});
  UseStrings();
  for (int language : {0, 1, 2, 3, 4}) {
    LanguageMgr::instance().ChangeLanguageType(language);
    // Null is ruled out first, because two failed loads would compare equal in the next check.
    ASSERT_NE(I18N::GetFont(), nullptr) << language;
    EXPECT_EQ(I18N::GetFont(), FontOf(language)) << language;
  }
  // These values lie just outside the list's indices 0 to 4, one on each side, and both must give
  // entry 2, English.
  for (int outside : {5, -1}) {
    LanguageMgr::instance().ChangeLanguageType(outside);
    EXPECT_EQ(I18N::GetFont(), FontOf(2)) << outside;
  }
  EXPECT_EQ(FontOf(0), FontOf(0));
  EXPECT_NE(FontOf(0), FontOf(1));  // Simplified and Traditional stay two fonts
}

TEST(I18NFontsTest, AShortListGivesNoFontAndLabelsKeepTheirs) {
  WriteFonts();
  // Three entries are fewer than LANGUAGE_COUNT, so GetFont gives null whichever language is
  // current.
  WritePackaged("gui.bundle", {{"GUI/Font/FontList.prefab", FontListTemplate({FONT_URIS[0], FONT_URIS[1], FONT_URIS[2]})}});
  UseStrings();
  EXPECT_EQ(I18N::GetFont(), nullptr);
  engine::testing::UiHarness ui;
  auto& label = ui.Add<engine::ui::Text>("label", {0, 0, 200, 40});
  // This font is not in the short list, so the label could not get it from SetTextFont by chance.
  auto own = FontOf(3);
  label.font = own;
  I18N::SetTextFont(&label);
  EXPECT_EQ(label.font, own);
  I18N::SetTextFont(nullptr);
}

TEST(I18NFontsTest, WithoutAFontListTheStringsStillLoad) {
  // The capture starts before UseStrings because the reload inside it is what logs the missing
  // font list.
  LogCapture log;
  UseStrings();
  LanguageMgr::instance().ChangeLanguageType(2);
  EXPECT_EQ(I18N::GetStr("start"), "Start game");
  EXPECT_EQ(I18N::GetFont(), nullptr);
  EXPECT_EQ(I18N::GetFont(), nullptr);
  // GetStr and both GetFont calls run Init, which returns at once because the table itself did
  // load. The count therefore stays at the single line from the reload.
  int fontListErrors = 0;
  for (const std::string& line : log.Errors()) fontListErrors += line.find("no font list") != std::string::npos;
  EXPECT_EQ(fontListErrors, 1);  // once per load, not per lookup
}

class I18NComponentsTest : public ::testing::Test {
 protected:
  // The bundles are on disk before UseStrings reloads I18N, and the language is set last, so each
  // test starts with fonts, strings and Simplified Chinese.
  void SetUp() override {
    WriteFonts();
    WritePackaged("gui.bundle", {{"GUI/Font/FontList.prefab", FontListTemplate(FONT_URIS)}});
    UseStrings();
    LanguageMgr::instance().ChangeLanguageType(0);
  }
  // The count covers every handler of the event, so the tests compare it with a value taken
  // earlier and not with a fixed number.
  static size_t Listeners() { return EventDispatcher::instance().HandlerCount(EventNameDef::LANGUAGE_TYPE_CHANGED); }

  // On an active object AddComponent runs OnEnable before the id is set, so that first refresh
  // finds no id and the explicit Refresh fills in the text. With startActive false the object is
  // switched off before the component is added, so OnEnable does not run and no handler is
  // registered.
  I18NText& Label(const std::string& name, const std::string& id, bool startActive = true) {
    engine::ui::RectTransform& rect = ui.AddRect(name, {0, 0, 300, 40});
    if (!startActive) rect.GetSceneObject()->SetActive(false);
    auto* label = rect.GetSceneObject()->AddComponent<I18NText>();
    label->i18NId = id;
    if (startActive) label->Refresh();
    return *label;
  }

  engine::testing::UiHarness ui;
};

TEST_F(I18NComponentsTest, LabelsFollowEveryChangeWhileAliveAndRegisterOnce) {
  size_t before = Listeners();
  I18NText& shown = Label("shown", "start");
  I18NText& hidden = Label("hidden", "start");
  I18NText& never = Label("never", "start", false);
  I18NText& blank = Label("blank", "");
  ui.Step();
  EXPECT_EQ(shown.GetText(), "开始游戏");
  EXPECT_EQ(shown.font, FontOf(0));
  // Off, on and off again runs OnEnable a second time, which must not add a handler, and leaves
  // the label inactive for the language change below.
  hidden.GetSceneObject()->SetActive(false);
  hidden.GetSceneObject()->SetActive(true);
  hidden.GetSceneObject()->SetActive(false);
  EXPECT_EQ(Listeners(), before + 3);  // shown, hidden and blank: once each

  LanguageMgr::instance().ChangeLanguageType(2);
  // The hidden label is inactive here and still changes, because its handler stays until
  // OnDestroy.
  for (I18NText* label : {&shown, &hidden}) {
    EXPECT_EQ(label->GetText(), "Start game");
    EXPECT_EQ(label->font, FontOf(2));
  }
  // These two stay empty for different reasons: "never" has an id but was not enabled and so has
  // no handler, while "blank" has a handler but no id.
  EXPECT_EQ(never.GetText(), "");
  EXPECT_EQ(blank.GetText(), "");

  // OnDestroy has run by the time this returns, so the count drops at once and the next language
  // change must reach only the labels still alive.
  engine::DestroyImmediate(shown.GetSceneObject());
  EXPECT_EQ(Listeners(), before + 2);
  LanguageMgr::instance().ChangeLanguageType(3);
  EXPECT_EQ(hidden.GetText(), "Bắt đầu trò chơi");
}

TEST_F(I18NComponentsTest, ImagesTakeTheLanguagesSpriteAtItsNativeSize) {
  auto sprite = [](int w, int h) {
    return engine::ui::Sprite::FromTexture(std::make_shared<engine::Texture2D>(w, h));
  };
  // The sizes differ in width and height, so 32 by 8 can come only from the English sprite, not
  // from the 16 by 16 one or the 50 by 50 rect.
  auto chinese = sprite(16, 16), english = sprite(32, 8);
  engine::ui::Image& image = ui.AddImage("flag", {0, 0, 50, 50});
  auto* i18nImage = image.GetSceneObject()->AddComponent<I18NImage>();
  i18nImage->m_Configs = {{LanguageType::ZH_CN, chinese}, {LanguageType::English, english}};
  // The pairs are filled in after AddComponent, so the refresh in OnEnable found none; this call
  // applies them for language 0.
  i18nImage->Refresh();
  EXPECT_EQ(image.sprite, chinese);
  LanguageMgr::instance().ChangeLanguageType(2);
  EXPECT_EQ(image.sprite, english);
  EXPECT_EQ(ui.CanvasRect(*image.GetRectTransform()).width, 32);
  EXPECT_EQ(ui.CanvasRect(*image.GetRectTransform()).height, 8);
  LanguageMgr::instance().ChangeLanguageType(3);  // no pair: unchanged
  EXPECT_EQ(image.sprite, english);
  // Taken while the image is still registered, so destroying it must lower the count by exactly
  // one.
  size_t before = Listeners();
  engine::DestroyImmediate(image.GetSceneObject());
  EXPECT_EQ(Listeners(), before - 1);
}

// Goldens through engine/render/golden_test_util.h.
TEST_F(I18NComponentsTest, LabelsRenderEveryScriptWithNoMissingGlyph) {
  struct Case {
    int language;
    const char* key;
    const char* golden;
  };
  // The cases cover Vietnamese in its own font, Traditional Chinese in a Chinese font, and a mixed
  // text in the English font, whose Chinese characters come from the fallbacks set by
  // LoadFontList.
  const Case cases[] = {{3, "start", "vietnamese.png"}, {1, "start", "traditional.png"}, {2, "mixed", "mixed.png"}};
  for (const Case& c : cases) {
    // Each case has its own small screen, so no label of an earlier case is left in the picture.
    engine::testing::UiHarness screen({.screenWidth = 320, .screenHeight = 64});
    screen.AddImage("backdrop", {0, 0, 320, 64}, nullptr, engine::Color{0.95f, 0.93f, 0.88f, 1});
    engine::ui::RectTransform& rect = screen.AddRect("label", {10, 10, 300, 44});
    auto* label = rect.GetSceneObject()->AddComponent<I18NText>();
    label->fontSize = 26;
    label->alignment = engine::ui::TextAnchor::MiddleCenter;
    label->color = engine::Color{0.1f, 0.1f, 0.15f, 1};
    label->i18NId = c.key;
    // The id was set after OnEnable had run, so this change, through the label's handler, is what
    // gives it text and font.
    LanguageMgr::instance().ChangeLanguageType(c.language);
    screen.Step();
    EXPECT_FALSE(label->GetText().empty()) << c.golden;
    // Checked apart from the picture, so a missing glyph is reported as such and not just as a
    // difference in pixels.
    EXPECT_EQ(label->MissingGlyphs(), 0) << c.golden;

    engine::render::testing::ExpectMatchesGolden(screen.Render(), fs::path(I18N_GOLDEN_DIR) / c.golden);
  }
}

}  // namespace
