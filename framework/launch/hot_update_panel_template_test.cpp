// The shipped panel template: its binder finds every control, and it renders as its reference
// pictures (a tolerant compare, engine/render/golden_test_util.h).

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "engine/assets/asset.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/object_template.h"
#include "engine/core/scene.h"
#include "engine/render/golden_test_util.h"
#include "engine/ui/rect_transform.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/launch/hot_update_panel.h"
#include "framework/launch/launch_test_util.h"
#include "framework/launch/loading_ui.h"

namespace hotupdate_test {
namespace {

// Ends in a slash because file names are appended to it directly, as in BASE + "update_list.json".
constexpr const char* BASE = "http://updates.test/";
// Anti-aliased text edges may move by a shade between builds; layout changes move far more.
constexpr engine::render::testing::GoldenTolerance kTolerance{.channel = 8, .pixels = 40};

class PanelTemplate : public LaunchUiTest {
 public:
  void SetUp() override {
    LaunchUiTest::SetUp();
    // The fixture keeps the bundle in a member because a later test loads two more templates from
    // it.
    bundle = engine::AssetBundle::LoadFromFile(SAMPLE_GUI_BUNDLE);
    ASSERT_NE(bundle, nullptr) << SAMPLE_GUI_BUNDLE;
    auto asset = bundle->LoadAsset<engine::TemplateAsset>("Assets/AssetsPackage/GUI/HotUpdatePanel.prefab");
    ASSERT_NE(asset, nullptr);
    auto made = engine::Instantiate(asset->Template(), &ui->Root());
    ASSERT_TRUE(made.Ok()) << made.Error();
    panel = (*made)->GetComponent<HotUpdatePanel>();
    ASSERT_NE(panel, nullptr);
    site = std::make_shared<MemorySite>(trace);
    (*site)[std::string(BASE) + "update_list.json"].body = R"([{"appVersion":"1.0.0.0","appUrl":"","updateList":[]}])";
    panel->settings.transport = site;
    panel->settings.baseUrl = BASE;
    panel->settings.publicKeyHex = "";
    panel->settings.openUrl = [](const std::string&) {};
    SetBuiltInVersion("1.0.0.0", "1.0.0.3");
    VersionMgr::instance().Init();
  }

  // Compares the frame with goldens/NAME.png.
  void ExpectPicture(const std::string& name) {
    // One frame runs before the picture is taken, so changes just made to the controls pass
    // through an update first.
    ui->Step();
    engine::render::testing::ExpectMatchesGolden(ui->Render(), std::filesystem::path(LAUNCH_GOLDEN_DIR) / (name + ".png"),
                                                 kTolerance);
  }

  // The display alone, as the planner's callbacks leave it mid-download; no planner runs.
  void ShowDownloading() {
    // SetUi binds the controls and no more. Show would also start the update, and its callbacks
    // could overwrite the fixed texts below, so the picture would depend on timing.
    panel->SetUi(*panel->GetSceneObject()->GetComponent<PrefabBinder>());
    panel->m_versionText->SetText("app: 1.0.0.0 res: 1.0.0.3");
    panel->UpdateTipsText("Please wait while downloading update pack...");
    panel->UpdateProgress(0.42f);
  }

  std::shared_ptr<engine::AssetBundle> bundle;
  std::shared_ptr<MemorySite> site;
  HotUpdatePanel* panel = nullptr;
};

// No frame is stepped after Show, so the dialogs are checked just as the template and Show leave
// them.
TEST_F(PanelTemplate, BindsTheTenControlsWithBothDialogsHidden) {
  panel->Show([] {});
  EXPECT_TRUE(panel->m_versionText && panel->m_progressSlider && panel->m_progressText && panel->m_tipsText &&
              panel->m_appUpdateDlg && panel->m_nextBtn && panel->m_fullAppUpdateBtn && panel->m_errorTipsDlg &&
              panel->m_errorText && panel->m_retryBtn);
  EXPECT_FALSE(panel->m_appUpdateDlg->ActiveSelf());
  EXPECT_FALSE(panel->m_errorTipsDlg->ActiveSelf());
  // As children of their dialogs, the buttons appear and disappear with them.
  EXPECT_EQ(panel->m_nextBtn->GetTransform()->Parent(), panel->m_appUpdateDlg->GetTransform());
  EXPECT_EQ(panel->m_retryBtn->GetTransform()->Parent(), panel->m_errorTipsDlg->GetTransform());
  EXPECT_EQ(panel->m_versionText->GetText(), "app: 1.0.0.0 res: 1.0.0.3");
}

TEST_F(PanelTemplate, RendersAsItsReferencePictures) {
  ShowDownloading();
  ExpectPicture("hot_update_progress");

  panel->ShowUnForceAppUpdateDlg();
  ExpectPicture("hot_update_optional_app_update");
  // Deferring hides the app update dialog; otherwise it would still be on screen in the error
  // picture.
  panel->OnNextBtnClick();

  panel->ShowErrorTips(kConnectionError);
  ExpectPicture("hot_update_error");
}

TEST_F(PanelTemplate, StartPanelAndTipRenderAsTheirReferencePictures) {
  // The checks inside are EXPECT because a fatal ASSERT needs a function returning void, and this
  // lambda returns the new object.
  auto make = [&](const char* uri) {
    auto asset = bundle->LoadAsset<engine::TemplateAsset>(std::string("Assets/AssetsPackage/") + uri);
    EXPECT_NE(asset, nullptr) << uri;
    auto made = engine::Instantiate(asset->Template(), &ui->Root());
    EXPECT_TRUE(made.Ok()) << made.Error();
    return *made;
  };
  // The panel from SetUp sits under the same root and would be drawn into the start panel's
  // picture. The pointer is not used again in this test.
  engine::DestroyImmediate(panel->GetSceneObject());
  engine::SceneObject* start = make("GUI/LoadPanel.prefab");
  LoadingUI* loading = start->GetComponent<LoadingUI>();
  ASSERT_NE(loading, nullptr);
  loading->EndLoading();
  ExpectPicture("start_panel");

  // The start panel is still there, so this picture shows the tip together with it.
  engine::SceneObject* tip = make("GUI/Tips.prefab");
  tip->GetTransform()->Find("TipsText")->GetSceneObject()->GetComponent<engine::ui::Text>()->SetText("网络连接已恢复 · Connection restored");
  ExpectPicture("tip");
}

// Guards the tolerance itself: were it too loose, the reference pictures would pass whatever the
// layout did.
TEST_F(PanelTemplate, AMovedProgressBarFailsThePicture) {
  if (std::getenv("ONDREL_UPDATE_GOLDENS")) GTEST_SKIP();
  ShowDownloading();
  auto* bar = dynamic_cast<engine::ui::RectTransform*>(panel->m_progressSlider->GetTransform());
  // A shift of 6 units must change more than 40 pixels by more than 8 in a channel.
  bar->SetAnchoredPosition(bar->AnchoredPosition() + engine::Vector2{0, 6});
  ui->Step();
  // The compare is done by hand because a mismatch is the wanted result here, while ExpectPicture
  // would report it as a failure.
  auto expected = engine::render::Image::ReadPng(std::filesystem::path(LAUNCH_GOLDEN_DIR) / "hot_update_progress.png");
  ASSERT_TRUE(expected) << expected.Error();
  EXPECT_FALSE(engine::render::ImagesMatch(engine::render::CompareImages(*expected, ui->Render(), kTolerance.channel),
                                           kTolerance.pixels));
}

}  // namespace
}  // namespace hotupdate_test
