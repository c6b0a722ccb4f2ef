/*
 * Runs NewGuide against a real settings file and a template built from live objects. The fixture
 * makes the background, the template and the store, and AddGuide wires them into a component whose
 * Start runs at the first ui.Step. The cases then tap at screen positions and check the
 * background, the copy, the log and the stored flag.
 */
#include "framework/ui/guide/new_guide.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/object_template.h"
#include "engine/core/scene.h"
#include "engine/settings/settings_store.h"
#include "engine/testing/ui_harness.h"
#include "framework/ui/guide/guide_test_util.h"

namespace {

using engine::testing::UiHarness;

// A background panel with a canvas group and a button under it, and a guide template: a
// dark card holding an "OK" button. The flag goes to a settings file of this case's own.
class NewGuideTest : public ::testing::Test {
 protected:
  NewGuideTest() {
    // Clears whatever an earlier run with the same process id left behind, so the flag starts out
    // unset.
    std::filesystem::remove_all(folder);
    store = std::make_unique<engine::SettingsStore>(folder / "settings.sqlite");
    // Redirects the component away from the shared settings store; the destructor sets this back
    // to null before the store goes.
    NewGuide::s_store = store.get();

    background = &ui.AddRect("Background", {0, 0, 1280, 720});
    group = background->GetSceneObject()->AddComponent<engine::ui::CanvasGroup>();
    backButton = &ui.AddButton("Play", {100, 100, 200, 80}, background);
    backButton->onClick.AddListener([this] { ++backClicks; });

    engine::ui::Image& card = ui.AddImage("GuideCard", {400, 200, 480, 320});
    // The button sits at (180, 40) inside a card at (400, 200), so on screen it spans 580 to 700
    // by 240 to 300, with (640, 270) as its middle.
    ui.AddButton("OK", {180, 40, 120, 60}, card.GetRectTransform());
    auto made = engine::ObjectTemplate::FromLive(*card.GetSceneObject());
    EXPECT_TRUE(made) << made.Error();
    guideTemplate = std::make_shared<engine::TemplateAsset>("GUI/GuideCard.prefab", *made);
    // Only the template is kept; with the original card gone, a tap can reach only the copy that
    // NewGuide makes.
    engine::DestroyImmediate(card.GetSceneObject());
  }

  ~NewGuideTest() override {
    NewGuide::s_store = nullptr;
    // Closes the settings file before its folder is deleted.
    store.reset();
    std::filesystem::remove_all(folder);
  }

  // Fields are set before any frame runs, since Start reads them.
  NewGuide& AddGuide() {
    auto& guide = ui.Add<NewGuide>("NewGuide", {0, 0, 1280, 720});
    guide.guidePrefab = guideTemplate;
    guide.bgObject = background->GetSceneObject();
    return guide;
  }

  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("new_guide_" + std::to_string(::getpid()));
  std::unique_ptr<engine::SettingsStore> store;
  UiHarness ui;
  guide_test::LogLines log;
  engine::ui::RectTransform* background = nullptr;
  engine::ui::CanvasGroup* group = nullptr;
  engine::ui::Button* backButton = nullptr;
  std::shared_ptr<engine::TemplateAsset> guideTemplate;
  int backClicks = 0;
};

TEST_F(NewGuideTest, ShowsOverADimmedBackgroundAndItsButtonDismissesItAndStoresTheFlag) {
  NewGuide& guide = AddGuide();
  ui.Step();
  EXPECT_FLOAT_EQ(group->alpha, NewGuide::DIMMED_ALPHA);
  EXPECT_TRUE(group->blocksRaycasts);
  ASSERT_NE(guide.guideObject, nullptr);
  // The copy has to hang under the guide itself, so it goes away together with it.
  EXPECT_EQ(guide.guideObject->GetTransform()->Parent(), guide.GetTransform());
  EXPECT_EQ(guide.guidBtn->GetSceneObject()->Name(), "OK");
  EXPECT_EQ(ui.WhatTapReaches({640, 270}), "Canvas/NewGuide/GuideCard(Clone)/OK");

  ui.Tap({640, 270});
  EXPECT_EQ(log.Count("新手引导点击完毕，回复正常"), 1);
  EXPECT_EQ(guide.isFirstTime, 1);
  EXPECT_EQ(group->alpha, 1);
  EXPECT_EQ(guide.guideObject, nullptr);
  EXPECT_EQ(UiHarness::ActiveChildren(*guide.GetTransform()), std::vector<std::string>{});

  // Committed at once: closing the store now, as a crash would, keeps the flag.
  store.reset();
  // s_store still holds the closed store's address at this point, so nothing may dismiss a guide
  // from here on.
  engine::SettingsStore reopened(folder / "settings.sqlite");
  // The fallback of -1 is neither 0 nor 1, so a key that was never written cannot pass.
  EXPECT_EQ(reopened.GetInt(NewGuide::FIRST_TIME_KEY, -1), 1);
}

TEST_F(NewGuideTest, ADismissedGuideTakesNoMoreClicksAndTheBackgroundWorksAgain) {
  NewGuide& guide = AddGuide();
  ui.Step();
  ui.Tap({640, 270});
  // The same spot again: the copy is gone and the background's button lies elsewhere, at 100 to
  // 300 by 100 to 180, so this tap hits nothing.
  ui.Tap({640, 270});
  EXPECT_EQ(log.Count("新手引导点击完毕，回复正常"), 1);
  ui.Tap({200, 140});
  EXPECT_EQ(backClicks, 1);
  guide.OnGuidClick();  // the script may dismiss it again: harmless
  EXPECT_EQ(guide.isFirstTime, 1);
}

TEST_F(NewGuideTest, MissingPiecesAreNamed) {
  NewGuide& guide = AddGuide();
  guide.guidePrefab = nullptr;
  guide.bgObject = nullptr;
  ui.Step();
  // Both errors are expected, and in this order: Start goes on after the missing background and
  // stops only at the missing template.
  EXPECT_EQ(log.Of(engine::LogType::Error),
            (std::vector<std::string>{"NewGuide: bgObject has no CanvasGroup: NewGuide", "NewGuide: no guidePrefab: NewGuide"}));
  EXPECT_EQ(guide.guideObject, nullptr);
  // With no background and no copy, dismissing still sets the flag.
  guide.OnGuidClick();
  EXPECT_EQ(guide.isFirstTime, 1);
}

}  // namespace
