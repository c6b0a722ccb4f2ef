/*
 * Checks the UI root and the start panel against the sample bundle, on the harness's canvas. The
 * fixture places the bundle in fresh data folders before any root is made, because the creation
 * hook of UIMgr builds the hot update panel from it at once. Cases then step the harness to move
 * tweens and routines on, and clear trace before an action whose log lines they compare.
 */
#include "framework/launch/ui_mgr.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/launch/launch_test_util.h"
#include "framework/launch/loading_ui.h"

namespace hotupdate_test {
namespace {

// A scene with "Canvas" (the harness's) and the sample UI bundle where a shipped client has it.
class UiRoot : public LaunchUiTest {
 public:
  void SetUp() override {
    LaunchUiTest::SetUp();
    ShipBundle(SAMPLE_GUI_BUNDLE);
  }
  UIMgr* MakeRoot() { return engine::SceneObject::Create("GameLanch")->AddComponent<UIMgr>(); }
  // Looks at the canvas's direct children only, in sibling order, so the first tip made comes
  // first. The prefix match allows for anything added to the name on instantiation.
  std::vector<engine::SceneObject*> Children(const std::string& prefix) {
    std::vector<engine::SceneObject*> out;
    for (int i = 0; i < ui->Root().ChildCount(); ++i) {
      engine::SceneObject* child = ui->Root().GetChild(i)->GetSceneObject();
      if (child->Name().starts_with(prefix)) out.push_back(child);
    }
    return out;
  }
};

TEST_F(UiRoot, CreatesOneHotUpdatePanelUnderTheCanvas) {
  UIMgr* root = MakeRoot();
  ASSERT_TRUE(root->hotUpdatePanel);
  EXPECT_EQ(root->hotUpdatePanel->GetTransform()->Parent(), &ui->Root());
  EXPECT_FALSE(engine::SceneObject::Find("Canvas/HotUpdatePanel/errorTipsDlg"));  // hidden at start

  // A second root stops in its creation hook: no second panel.
  engine::SceneObject::Create("Other")->AddComponent<UIMgr>();
  ui->Step();
  EXPECT_EQ(Children("HotUpdatePanel").size(), 1u);
  EXPECT_EQ(UIMgr::Instance(), root);
}

TEST_F(UiRoot, LooksUpTheTestToolsAndReportsWhatIsMissing) {
  UIMgr* root = MakeRoot();
  trace.Clear();
  EXPECT_EQ(root->TestCanvasTransform(), nullptr);
  EXPECT_EQ(root->DebugConsoleTransform(), nullptr);
  EXPECT_EQ(trace.Only("error: "), (std::vector<std::string>{"error: 错误：场景中没有Canvas", "error: 错误：场景中没有DebugConsole"}));
  // The throw comes from the null lookup; unlike the console, the test canvas is required.
  EXPECT_THROW(root->SetTestCanvas(true), std::runtime_error);

  engine::SceneObject* test = engine::SceneObject::Create("TestCanvas");
  engine::SceneObject* console = engine::SceneObject::Create(UIMgr::kDebugConsoleName);
  // Starting with false makes the next round act on hidden objects, which a search by name would
  // not find.
  for (bool active : {false, true, false}) {
    root->SetTestCanvas(active);
    EXPECT_EQ(test->ActiveSelf(), active);
    EXPECT_EQ(console->ActiveSelf(), active);  // found while inactive, through the cache
  }
  // A cached transform that died is looked up again.
  engine::DestroyImmediate(test);
  engine::SceneObject* again = engine::SceneObject::Create("TestCanvas");
  EXPECT_EQ(root->TestCanvasTransform(), again->GetTransform());
}

TEST_F(UiRoot, TipsDriftUpForASecondAndGoAway) {
  UIMgr* root = MakeRoot();
  root->Tips("first");
  root->Tips("第二条");
  std::vector<engine::SceneObject*> tips = Children("Tips");
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_EQ(tips[0]->GetTransform()->Find("TipsText")->GetSceneObject()->GetComponent<engine::ui::Text>()->GetText(), "first");
  EXPECT_EQ(tips[1]->GetTransform()->Find("TipsText")->GetSceneObject()->GetComponent<engine::ui::Text>()->GetText(), "第二条");
  float startY = tips[0]->GetTransform()->Position().y;
  // Thirty steps land inside the one-second rise of 5 units, so the offset must lie strictly
  // between the ends; 59 steps in all still leave the tip alive and 64 take it past the end.
  ui->Step(30);
  float halfway = tips[0]->GetTransform()->Position().y - startY;
  EXPECT_GT(halfway, 0.5f);
  EXPECT_LT(halfway, 5.0f);
  // A tip destroyed before its tween ends leaves the tween nothing to do.
  engine::DestroyImmediate(tips[1]);
  ui->Step(29);
  ASSERT_EQ(Children("Tips").size(), 1u);
  ui->Step(5);
  EXPECT_TRUE(Children("Tips").empty());
}

TEST_F(UiRoot, StartPanelEntersTheScriptOnTheFirstTapOnly) {
#ifdef LAUNCH_UNDER_TSAN
  GTEST_SKIP() << "the embedded runtime deadlocks under ThreadSanitizer";
#endif
  SetBuiltInVersion("1.2.0.0", "1.2.0.7");
  // The version must be set up before the panel is made, since Awake of LoadingUI copies it into
  // the label once.
  VersionMgr::instance().Init();
  UIMgr* root = MakeRoot();
  root->ShowStartPanel();
  LoadingUI* start = LoadingUI::Instance();
  EXPECT_EQ(start->GetTransform()->Parent(), &ui->Root());
  EXPECT_EQ(start->versionText->GetText(), "1.2.0.0");  // the app's version, not the resources'
  EXPECT_FALSE(start->startButton->GetSceneObject()->ActiveSelf());
  start->EndLoading();
  ASSERT_TRUE(start->startButton->GetSceneObject()->ActiveSelf());

  engine::ui::Rect button = ui->CanvasRect(*dynamic_cast<engine::ui::RectTransform*>(start->startButton->GetTransform()));
  engine::Vector2 centre{button.x + button.width / 2, button.y + button.height / 2};
  trace.Clear();
  ui->Tap(centre);
  EXPECT_TRUE(start->loadingPanel->ActiveSelf());
  ui->Tap(centre);  // under the loading panel's cover, and ignored anyway
  // Goes round the button, so only StartGame's own latch can stop a second entry.
  start->StartGame();
  // Lets the routine pass its one-frame wait, set up tweening and reach the script host.
  ui->Step(3);
  // No script is loaded: the host says so once, and the loading panel stays up.
  EXPECT_EQ(trace.Only("error: 加载热更DLL失败").size(), 1u);
  EXPECT_EQ(engine::TweenManager::Global().TweensCapacity(), 200);
  EXPECT_TRUE(start->loadingPanel->ActiveSelf());
}

TEST_F(UiRoot, TweenErrorsGoToTheFrameworkLogOnce) {
  LoadingUI::InitTweening();
  trace.Clear();
  // Written as a warning but expected as one error line: the filter logs it itself and returns
  // false, so the library adds no line of its own.
  engine::TweenManager::Global().Write(engine::LogType::Warning, "tween error: target gone");
  engine::TweenManager::Global().Write(engine::LogType::Warning, "tween Error: target gone");
  EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"error: tween error: target gone", "warn: tween Error: target gone"}));
}

}  // namespace
}  // namespace hotupdate_test
