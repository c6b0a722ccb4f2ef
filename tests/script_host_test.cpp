// The script host on the real runtime with the sample game script loaded from bytes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/script/metadata_check.h"
#include "framework/scripthost/hot_fix_completion.h"
#include "framework/scripthost/script_values.h"
#include "tests/script_host_fixture.h"

namespace {

using ::testing::HasSubstr;
using engine::LogType;
using engine::script::Value;

TEST_F(ScriptHostTest, FacadeIsForwardedOnlyAfterOnCompleteHotFix) {
  LoadSample();
  EXPECT_EQ(Count("[HotFixMgr]加载热更脚本成功！"), 1);
  Frame();
  m_host->EnterHotGameAsync([this] { ++m_completions; });
  EXPECT_EQ(Count("[GameFacade]Init generation 1"), 1);
  // Init's work runs across frames in a script routine; no Update meanwhile.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(m_host->_isGameStart);
  EXPECT_EQ(Count("[GameFacade]Update"), 0);
  for (int i = 0; i < 100 && !m_host->_isGameStart; ++i) Frame();
  ASSERT_TRUE(m_host->_isGameStart);
  EXPECT_EQ(m_completions, 1);
  int complete = IndexOf("[GameFacade]Init complete");
  ASSERT_GE(complete, 0);
  EXPECT_GT(IndexOf("[GameFacade]Update 1"), complete);
  Frame();
  EXPECT_EQ(Count("[GameFacade]Update 2"), 1);
  // The facade has no FixedUpdate: the physics steps above forwarded nothing and failed nothing.
  EXPECT_EQ(Count("MissingMember"), 0);
  // The script moved its player through the engine binding.
  auto position = CallScript("HotFix_Project.GameFacade", "PlayerPosition");
  ASSERT_TRUE(position.Ok()) << position.Error()->Text();
  EXPECT_EQ(std::get<std::string>(position.GetValue()), "(1.00, 2.00, 3.00)");
  EXPECT_EQ(engine::SceneObject::Find("Player")->GetTransform()->Position().z, 3.0f);
}

TEST_F(ScriptHostTest, FocusPauseAndQuitReachTheScriptThenForwardingStops) {
  LoadSample();
  StartGame();
  engine::Engine::SetApplicationFocus(false);
  engine::Engine::SetApplicationFocus(true);
  engine::Engine::SetApplicationPause(true);
  engine::Engine::SetApplicationPause(false);
  int focusLost = IndexOf("[GameFacade]OnApplicationFocus False");
  ASSERT_GE(focusLost, 0);
  EXPECT_GT(IndexOf("[GameFacade]OnApplicationFocus True"), focusLost);
  EXPECT_EQ(Count("[GameFacade]OnApplicationPause True"), 1);
  EXPECT_EQ(Count("[GameFacade]OnApplicationPause False"), 1);
  engine::Engine::Quit();
  EXPECT_EQ(Count("[GameFacade]OnApplicationQuit after 1 updates"), 1);
  EXPECT_FALSE(m_host->_isGameStart);
  Frame();
  engine::DestroyImmediate(m_host->GetSceneObject());
  EXPECT_EQ(Count("[GameFacade]Update 2"), 0);
  EXPECT_EQ(Count("[GameFacade]OnDestroy"), 0);
}

TEST_F(ScriptHostTest, ScriptExceptionInUpdateIsLoggedWithItsStackAndTheNextFrameRuns) {
  LoadSample();
  StartGame();
  ASSERT_TRUE(CallScript("HotFix_Project.GameFacade", "SetFailInUpdate", {true}).Ok());
  Frame();
  Frame();
  const Line* failure = Find("player stumbled in frame 2");
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->type, LogType::Exception);
  EXPECT_THAT(failure->text, HasSubstr("System.InvalidOperationException"));
  EXPECT_THAT(failure->text, HasSubstr("HotFix_Project.Player.Stumble"));
  EXPECT_THAT(failure->text, HasSubstr("GameFacade.cs:"));
  EXPECT_EQ(Count("player stumbled in frame 3"), 1);
  ASSERT_TRUE(CallScript("HotFix_Project.GameFacade", "SetFailInUpdate", {false}).Ok());
  Frame();
  EXPECT_EQ(Count("[GameFacade]Update 4"), 1);
}

TEST_F(ScriptHostTest, ScriptErrorsCarryTheScriptStack) {
  LoadSample();
  ASSERT_TRUE(CallScript("HotFix_Project.EventHandler", "CallTaskEvent", {std::string("")}).Ok());
  const Line* error = Find("[EventHandler]empty task\n");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->type, LogType::Error);
  EXPECT_THAT(error->text, HasSubstr("HotFix_Project.EventHandler.CallTaskEvent"));
}

TEST_F(ScriptHostTest, DestroyedEngineObjectsRaiseInTheScript) {
  LoadSample();
  StartGame();
  engine::DestroyImmediate(engine::SceneObject::Find("Player"));
  auto position = CallScript("HotFix_Project.GameFacade", "PlayerPosition");
  ASSERT_FALSE(position.Ok());
  EXPECT_EQ(position.Error()->exceptionType, "System.ObjectDisposedException");
  EXPECT_THAT(position.Error()->message, HasSubstr("has been destroyed"));
}

TEST_F(ScriptHostTest, SecondGenerationReplacesTheFirstInANewDomain) {
  LoadSample();
  StartGame();
  Frame();
  EXPECT_EQ(Count("[GameFacade]Update 2"), 1);
  engine::script::Domain* first = m_host->appdomain.get();

  LoadSample(HOTFIX_SAMPLE_GEN2_DLL);
  EXPECT_EQ(m_host->Generation(), 2);
  EXPECT_NE(m_host->appdomain.get(), first);
  // Forwarding waits for the new script's own completion.
  EXPECT_FALSE(m_host->_isGameStart);
  m_lines.clear();
  Frame();
  EXPECT_EQ(Count("[GameFacade]Update"), 0);
  StartGame();
  EXPECT_EQ(Count("[GameFacade]Init generation 2"), 1);
  // Fresh statics: the new generation counts its own updates from one.
  EXPECT_EQ(Count("[GameFacade]Update 1"), 1);
  EXPECT_EQ(Count("[GameFacade]Update 3"), 0);
}

// The sample script with the name of its last type definition far outside the string heap.
std::vector<uint8_t> SampleWithABrokenTypeName() {
  std::vector<uint8_t> image = Bytes(HOTFIX_SAMPLE_DLL);
  auto layout = engine::script::ReadMetadataLayout(image);
  if (!layout) throw std::runtime_error(layout.Error());
  const engine::script::MetadataTable& types = layout->tables[0x02];
  const engine::script::MetadataColumn& name = types.columns[1];
  size_t at = types.fileOffset + size_t(types.rows - 1) * types.rowSize + name.offset;
  for (size_t i = 0; i < name.size; ++i) image[at + i] = 0xFF;
  return image;
}

TEST_F(ScriptHostTest, FailedLoadsLogTheFixedTextAndLeaveNoScript) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "has no bytes"},
      {"not an assembly", std::vector<uint8_t>(256, 0x5a), "is malformed"},
      // Would load, then fail inside Init, if references resolved only when first used.
      {"unresolved reference", Bytes(STALE_SCRIPT_DLL),
       "references 'Missing, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null', which cannot be resolved"},
      // The runtime would load it and then assert, ending the process, in the delegate scan.
      {"a type name outside its heap", SampleWithABrokenTypeName(), "column TypeName holds 0xFFFF"},
  };
  for (const Case& c : cases) {
    m_lines.clear();
    m_host->LoadHotFixAssembly(c.bytes);
    EXPECT_EQ(Count("加载热更DLL失败，请确保已经编译过热更DLL"), 1) << c.name;
    EXPECT_EQ(Count(c.reason), 1) << c.name;
    EXPECT_FALSE(m_host->HasScript()) << c.name;
  }
  m_lines.clear();
  m_host->EnterHotGameAsync([this] { ++m_completions; });
  ASSERT_EQ(Count("加载热更DLL失败，请确保已经编译过热更DLL"), 1);
  EXPECT_EQ(Find("加载热更DLL失败")->type, engine::LogType::Error);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(m_completions, 0);
  EXPECT_EQ(Count("[GameFacade]"), 0);
  EXPECT_EQ(Count("[StaleScript]"), 0);
  // A good load after failed ones still works.
  LoadSample();
  StartGame();
}

// Bytes of the sample's metadata tables flipped at random (fixed seed): each load either
// fails with the fixed text and leaves no script, or loads and runs the usual scan; none ends
// the process.
TEST_F(ScriptHostTest, RandomDamageToTheMetadataTablesNeverEndsTheProcess) {
  const std::vector<uint8_t> sound = Bytes(HOTFIX_SAMPLE_DLL);
  auto layout = engine::script::ReadMetadataLayout(sound);
  ASSERT_TRUE(layout) << layout.Error();
  size_t first = layout->tables[0x00].fileOffset;
  const auto& last = layout->tables[0x2C];
  size_t end = last.fileOffset + size_t(last.rows) * last.rowSize;
  std::mt19937 random(4242);
  int refused = 0;
  for (int i = 0; i < 60; ++i) {
    std::vector<uint8_t> image = sound;
    size_t at = first + random() % (end - first);
    image[at] ^= static_cast<uint8_t>(1 + random() % 255);
    m_lines.clear();
    int generation = m_host->Generation();
    m_host->LoadHotFixAssembly(image);
    bool failed = Count("加载热更DLL失败，请确保已经编译过热更DLL") == 1;
    refused += failed;
    EXPECT_EQ(m_host->Generation(), failed ? generation : generation + 1) << "byte " << at;
  }
  EXPECT_GT(refused, 0);
}

// Enters the script from a routine, as the start panel does, and waits for its report.
class Launcher : public engine::Behaviour {
 public:
  // followUps mirrors this launcher's own count, for reading after it is gone.
  engine::Routine EnterAndWait(HotFixCompletion* seen, int* followUps) {
    HotFixCompletion done;
    *seen = done;
    HotFixMgr::Instance()->EnterHotGameAsync(done.Callback(engine::Ref<engine::Object>(this), [this, followUps] {
      *followUps = ++m_followUps;
    }));
    // Named: awaiting this wait as a temporary crashes when its frame is freed (GCC 12).
    engine::WaitUntil reported{[done] { return done.IsSet(); }};
    co_await reported;
  }

 private:
  int m_followUps = 0;
};

TEST_F(ScriptHostTest, AReportAfterTheLaunchingRoutineAndItsOwnerHaveGoneSetsTheFlagAgain) {
  LoadSample();
  int64_t routinesBefore = engine::Routine::LiveCount();
  HotFixCompletion seen;
  int followUps = 0;
  auto* launcher = engine::SceneObject::Create("Launcher")->AddComponent<Launcher>();
  launcher->StartRoutine(launcher->EnterAndWait(&seen, &followUps));
  for (int i = 0; i < 100 && !seen.IsSet(); ++i) Frame();
  ASSERT_TRUE(seen.IsSet());
  EXPECT_EQ(followUps, 1);
  // The routine sees the flag in the next frame and ends; then its owner goes.
  Frame();
  EXPECT_EQ(engine::Routine::LiveCount(), routinesBefore);
  engine::DestroyImmediate(launcher->GetSceneObject());
  Frame();

  auto again = CallScript("HotFix_Project.GameFacade", "ReportInitAgain");
  ASSERT_TRUE(again.Ok()) << again.Error()->Text();
  EXPECT_EQ(seen.Reports(), 2);
  EXPECT_TRUE(m_host->_isGameStart);
  // The owner's follow-up is skipped: the launcher's memory is gone.
  EXPECT_EQ(followUps, 1);
}

TEST_F(ScriptHostTest, EngineCallsOffTheMainThreadRaiseInTheScript) {
  LoadSample();
  auto* obj = engine::SceneObject::Create("Probe");
  const std::string refused = "System.InvalidOperationException: engine objects, time and assets are main-thread only";
  struct Case {
    const char* method;
    std::vector<engine::script::Value> args;
    std::string seen;
  };
  const Case cases[] = {
      {"ReadName", {ToScriptSceneObject(obj)}, refused},
      {"Create", {std::string("Elsewhere")}, refused},
      {"ReadTime", {}, refused},
      // The framework's logger is thread-safe and stays open to other threads.
      {"Log", {std::string("[ThreadProbe]logged")}, "ran: [ThreadProbe]logged"},
  };
  for (const Case& c : cases) {
    auto result = CallScript("HotFix_Project.ThreadProbe", c.method, c.args);
    ASSERT_TRUE(result.Ok()) << c.method << ": " << result.Error()->Text();
    EXPECT_EQ(std::get<std::string>(result.GetValue()), c.seen) << c.method;
  }
  EXPECT_EQ(engine::SceneObject::Find("Elsewhere"), nullptr);
  Frame();
  EXPECT_EQ(Count("[ThreadProbe]logged"), 1);
}

}  // namespace
