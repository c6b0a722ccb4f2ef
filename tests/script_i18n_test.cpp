// Localised texts read by the sample script through the binding assembly, on the real runtime
// with the sample config bundle.

#include <gtest/gtest.h>

#include "engine/assets/asset_bundle.h"
#include "engine/settings/settings_store.h"
#include "framework/i18n/i18n.h"
#include "framework/i18n/language_mgr.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resources_test_util.h"
#include "tests/script_host_fixture.h"

namespace {

// Has the sample script read localised texts and font names through I18NProbe and compares them
// with the sample bundles' contents. The settings environment is registered during static
// initialisation, before any test runs, and gtest owns and deletes it. Each test's SetUp then
// installs the bundles, reloads the texts and selects English before it loads the script, so every
// test starts from the same language.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new restest::SettingsEnvironment("script_i18n"));

class ScriptI18NTest : public ScriptHostTest {
 protected:
  // The base SetUp comes first because it resets the engine and sets m_host, which LoadSample
  // needs at the end.
  void SetUp() override {
    ScriptHostTest::SetUp();
    // The sample UI and font bundles where a shipped client has them.
    std::filesystem::path packaged = engine::DataPaths::Current().packaged / "res";
    std::filesystem::create_directories(packaged);
    // SetUp runs once per test, so a copy may already be there from the test before; without
    // overwrite_existing copy_file would then throw.
    for (const char* bundle : {SAMPLE_GUI_BUNDLE, SAMPLE_FONT_BUNDLE})
      std::filesystem::copy_file(bundle, packaged / std::filesystem::path(bundle).filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(SAMPLE_CONFIG_BUNDLE);
    I18N::instance().Reload();
    LanguageMgr::instance().ChangeLanguageType(static_cast<int>(LanguageType::English));
    LoadSample();
  }

  // A failed call is recorded as a test failure and yields an empty string, so the remaining
  // checks still run.
  std::string Text(const char* method, std::vector<engine::script::Value> args = {}) {
    auto result = CallScript("HotFix_Project.I18NProbe", method, std::move(args));
    EXPECT_TRUE(result.Ok()) << result.Error()->Text();
    return result.Ok() ? std::get<std::string>(result.GetValue()) : "";
  }
};

TEST_F(ScriptI18NTest, TheScriptReadsEveryLanguageAndFormsItsTexts) {
  // One start text for each of five languages, then the language in force at the end, which the
  // native manager must confirm on the next line.
  EXPECT_EQ(Text("StartInEveryLanguage"), "开始游戏|開始遊戲|Start game|Bắt đầu trò chơi|Iniciar jogo|English");
  EXPECT_EQ(LanguageMgr::instance().language(), LanguageType::English);
  EXPECT_EQ(Text("Downloading", {int32_t{3}, int32_t{10}}), "Downloading resources 3/10");
  EXPECT_EQ(Text("Flagged"), "5Start game");
  EXPECT_EQ(Text("Separated", {std::string("2"), false}), "Diamonds");
  // Key 9 has no entry in the list: with false the whole list comes back, with true the "Unknown
  // entry" text does. Key 2 above picks just "Diamonds".
  EXPECT_EQ(Text("Separated", {std::string("9"), false}), "1:Gold;2:Diamonds;3:Stamina");
  EXPECT_EQ(Text("Separated", {std::string("9"), true}), "Unknown entry 9");
}

TEST_F(ScriptI18NTest, EachLanguageHasTheFontOfTheSampleFontList) {
  EXPECT_EQ(Text("FontInEveryLanguage"),
            "wqy-microhei.ttc|bkai00mp.ttf|DejaVuSans.ttf|DejaVuSans.ttf|DejaVuSans.ttf");
}

TEST_F(ScriptI18NTest, ATextThatDoesNotFormatComesBackWhole) {
  EXPECT_EQ(Text("Unformattable"), "Downloading resources {0}/{1}");
  EXPECT_EQ(Count("I18N: the text of key downloading does not format"), 1);
}

}  // namespace
