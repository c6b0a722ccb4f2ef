// The launcher in the sample first scene, run frame by frame against an in-memory update site:
// the launch order as the log file records it, and what the two build flags decide.

#include "framework/launch/game_lanch.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/frame_services.h"
#include "engine/script/runtime.h"
#include "engine/ui/ui_types.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/core/log_cat.h"
#include "framework/launch/launch_scene.h"
#include "framework/launch/launch_test_util.h"
#include "framework/launch/loading_ui.h"
#include "framework/launch/ui_mgr.h"
#include "framework/scripthost/hot_fix_mgr.h"

namespace hotupdate_test {
namespace {

// SetUp signs the update list and the assembly with this key and gives its public half to the
// launcher, so the signature checks can pass.
const TestSigningKey KEY('\x07');

// Prepares the folders, an in-memory site and the launcher's static settings; a test then loads
// the scene with its flags and steps the frames itself. The engine is reset before and after a
// test, so no scene object carries over.
class Launch : public HotUpdateFolders {
 public:
  static void SetUpTestSuite() {
#ifndef LAUNCH_UNDER_TSAN
    // A launcher in debug mode would start the script debugger on its fixed port, which other
    // suites use; a runtime already running without it keeps it off (the host logs that).
    ASSERT_TRUE(engine::script::InitRuntime({.debug = false}).Ok());
#endif
  }

  void SetUp() override {
#ifdef LAUNCH_UNDER_TSAN
    GTEST_SKIP() << "the embedded runtime deadlocks under ThreadSanitizer";
#endif
    HotUpdateFolders::SetUp();
    engine::Engine::Reset();
    engine::InstallFrameServices();
    engine::ui::RegisterUiTypes();
    ShipBundle(SAMPLE_GUI_BUNDLE);
    ShipBundle(SAMPLE_CONFIG_BUNDLE);
    script = ReadText(SAMPLE_SCRIPT_DLL);
    // The packaged copy and the served copy hold the same bytes, so the launch runs the same
    // script whichever source the flags select.
    WriteText(engine::DataPaths::Current().packaged / "HotFix" / "HotFix_Project.dll", script);
    site = std::make_shared<MemorySite>(trace);
    // The list names one app version without updates, so no resource download follows it and the
    // next request is for the assembly.
    const std::string list = R"([{"appVersion":"1.0.0.0","appUrl":"","updateList":[]}])";
    // Both servers offer the same four files. A launch that picked the wrong one would still
    // complete, and only the recorded requests would tell.
    for (const std::string& base : {AppConst::testWebUrl, AppConst::WebUrl}) {
      (*site)[base + "update_list.json"].body = list;
      (*site)[base + "update_list.json.sig"].body = KEY.SignHex(list);
      (*site)[base + "HotFix_Project.dll"].body = script;
      (*site)[base + "HotFix_Project.dll.sig"].body = KEY.SignHex(script);
    }
    // The settings are static and outlive a test, so they are emptied before being filled, and
    // TearDown empties them again to let go of the site.
    GameLanch::s_updateSettings = {};
    GameLanch::s_updateSettings.transport = site;
    GameLanch::s_updateSettings.publicKeyHex = KEY.PublicKeyHex();
    GameLanch::s_updateSettings.openUrl = [](const std::string&) {};
  }
  void TearDown() override {
    engine::Engine::Reset();
    GameLanch::s_updateSettings = {};
    HotUpdateFolders::TearDown();
  }

  // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with its next
  // statement.
  void LaunchWith(bool isRelease, bool isNoDeveloper) {
    GameConfig config;
    config.isRelease = isRelease;
    config.isNoDeveloper = isNoDeveloper;
    ASSERT_TRUE(LoadLaunchScene(SAMPLE_LAUNCH_SCENE, config).Ok());
  }
  // Frames until the start button shows (or the limit).
  bool RunUntilStartPanel(int limit = 240) {
    // At 1/60 second a step, the default limit of 240 frames amounts to four seconds of engine
    // time.
    for (int i = 0; i < limit; ++i) {
      engine::Engine::Step(1.0 / 60);
      LoadingUI* start = engine::FindObjectOfType<LoadingUI>();
      // Early frames have no LoadingUI yet, so the object, its button reference and the button's
      // active state are tested in that order.
      if (start != nullptr && start->startButton && start->startButton->GetSceneObject()->ActiveSelf()) return true;
    }
    return false;
  }
  std::vector<std::string> Requests() { return trace.Only("GET "); }

  std::shared_ptr<MemorySite> site;
  std::string script;
};

TEST_F(Launch, TheLogFileShowsTheLaunchInOrder) {
  SetBuiltInVersion("1.0.0.0", "1.0.0.4");
  LaunchWith(false, true);
  ASSERT_TRUE(RunUntilStartPanel());
  std::string log = ReadText(GameLogger::s_logFileSavePath);
  // The code-part line comes last because the panel writes it after its continuation, which
  // finishes the framework, has returned.
  const std::vector<std::string> order = {
      "[V] appVersion: 1.0.0.0, resVersion: 1.0.0.4",
      "[GameLanch]初始化游戏框架前置部分完成",
      "[HotFix]热更完成资源部分",
      "[HotFixMgr]加载热更脚本成功！",
      "[GameLanch]初始化游戏框架整体完成",
      "[HotFix]热更完成代码部分",
  };
  size_t at = 0;
  for (const std::string& line : order) {
    // Each search begins where the previous match ended, so a line that occurs only before its
    // predecessor counts as missing.
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order in\n" << log;
    at = found + line.size();
  }
  EXPECT_EQ(log.find("加载热更DLL失败"), std::string::npos);
  // The launcher, the script host and the UI root share one object, kept across scene loads.
  GameLanch* launcher = GameLanch::Instance();
  EXPECT_EQ(launcher->GetSceneObject()->Name(), "GameLanch");
  EXPECT_EQ(HotFixMgr::Instance()->GetSceneObject(), launcher->GetSceneObject());
  EXPECT_EQ(UIMgr::Instance()->GetSceneObject(), launcher->GetSceneObject());
  EXPECT_EQ(HotFixMgr::Instance()->Generation(), 1);
  // The panel deactivates its object at the end of its coroutine, so an inactive panel shows that
  // the script stage ran through.
  EXPECT_FALSE(UIMgr::Instance()->hotUpdatePanel->GetSceneObject()->ActiveSelf());
}

// isRelease alone decides debug mode, the console and the test tools. isNoDeveloper decides
// whether a server is contacted at all, and only then does isRelease also choose which one.
TEST_F(Launch, TheBuildFlagsDecideDebugModeTestToolsAndTheServer) {
  struct Row {
    bool isRelease, isNoDeveloper;
    bool debugMode;       // also the console switch and the test tools
    std::string server;   // the base contacted; empty: none
  };
  const Row rows[] = {
      {false, true, true, AppConst::testWebUrl},
      {true, true, false, AppConst::WebUrl},
      {false, false, true, ""},
      {true, false, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("isRelease ") + (row.isRelease ? "on" : "off") + ", isNoDeveloper " +
                 (row.isNoDeveloper ? "on" : "off"));
    // Each row starts from a fresh engine and an empty trace; otherwise the launcher of the
    // previous row would still be there and its requests would count for this one. The site and
    // the folders stay as SetUp left them.
    engine::Engine::Reset();
    engine::InstallFrameServices();
    trace.Clear();
    LaunchWith(row.isRelease, row.isNoDeveloper);
    ASSERT_TRUE(RunUntilStartPanel());
    EXPECT_EQ(AppConst::DebugMode, row.debugMode);
    EXPECT_EQ(LogCat::Instance()->openLogCat, row.debugMode);
    EXPECT_EQ(engine::SceneObject::Find("TestCanvas") != nullptr, row.debugMode);
    EXPECT_EQ(engine::SceneObject::Find(UIMgr::kDebugConsoleName) != nullptr, row.debugMode);
    std::vector<std::string> expected;
    // Without a server the script comes from the packaged folder, and the expected request list
    // stays empty.
    if (!row.server.empty()) {
      // The order is part of the check: the assembly's signature is requested only once the
      // assembly itself has arrived.
      expected = {"GET " + row.server + "update_list.json", "GET " + row.server + "update_list.json.sig",
                  "GET " + row.server + "HotFix_Project.dll", "GET " + row.server + "HotFix_Project.dll.sig"};
    }
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(HotFixMgr::Instance()->Generation(), 1) << "the assembly loaded from its source";
  }
}

// The second launcher is added after the first has finished, so its own creation hook is what must
// turn it away, and its object has to be gone one frame later.
TEST_F(Launch, ASecondLauncherStopsInItsOwnCreationHook) {
  LaunchWith(false, false);
  ASSERT_TRUE(RunUntilStartPanel());
  GameLanch* first = GameLanch::Instance();
  // Cleared here so that a launch message found below can only come from the second launcher.
  trace.Clear();
  engine::SceneObject* other = engine::SceneObject::Create("Another");
  // A Ref, unlike the raw pointer, can still be tested after the object is destroyed.
  engine::Ref<engine::SceneObject> otherRef(other);
  other->AddComponent<GameLanch>();
  engine::Engine::Step(1.0 / 60);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(GameLanch::Instance(), first);
  EXPECT_TRUE(trace.Only("log: [GameLanch]").empty()) << "no second launch";
  // The first panel is inactive by now, so the search must include inactive objects to count it.
  EXPECT_EQ(engine::FindObjectsOfType<HotUpdatePanel>(true).size(), 1u);
}

// The versions are read before the script host is added and before the first launch message, so a
// failure there leaves no host, no message and no request.
TEST_F(Launch, AMalformedVersionResourceEndsTheLaunchAtThatStep) {
  WriteText(m_root / "builtin" / "version.json", "{not json");
  LaunchWith(false, true);
  // Several frames are stepped to show that nothing resumes the launch later.
  for (int i = 0; i < 10; ++i) engine::Engine::Step(1.0 / 60);
  EXPECT_TRUE(trace.Only("log: [GameLanch]").empty());
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(engine::FindObjectOfType<HotFixMgr>(), nullptr);
}

TEST(LaunchScene, FilesThatCannotLoadNameTheirFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The third case has a launcher in its second root, so the failure must come from the unknown
  // type in the first, and the message must give that root's index.
  const Case cases[] = {
      {"{", "scene.json: not JSON"},
      {R"({"scene":1,"roots":[]})", "not a scene file"},
      {R"({"scene":1,"name":"S","roots":[{"name":"A","components":[{"type":"Nope"}]},{"name":"L","components":[{"type":"GameLanch"}]}]})",
       "roots[0]"},
      {R"({"scene":1,"name":"S","roots":[{"name":"A"}]})", "no root carries a GameLanch"},
  };
  for (const Case& c : cases) {
    engine::Status loaded = LoadLaunchSceneText(c.text, "scene.json", GameConfig{});
    ASSERT_FALSE(loaded.Ok()) << c.text;
    EXPECT_NE(loaded.Error().find(c.error), std::string::npos) << loaded.Error();
  }
}

}  // namespace
}  // namespace hotupdate_test
