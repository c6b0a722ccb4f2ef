// Delayed calls, routine wrappers, the stopwatch and the shared wait.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "framework/core/app_const.h"
#include "framework/timing/delay_call_mgr.h"
#include "framework/timing/ienumerator_tool.h"
#include "framework/timing/routine_utils.h"
#include "framework/timing/stopwatch_utils.h"
#include "framework/timing/timing_test_util.h"

namespace {

using engine::Routine;

class Host : public engine::Behaviour {};

class SchedulingTest : public EngineCase {
 public:
  // dt 0.25 is exact in binary, so due times fall on frame boundaries without rounding.
  static constexpr double DT = 0.25;
  std::vector<std::string> m_calls;
  DelayCallMgr::Callback Record(std::string name) {
    return [this, name] { m_calls.push_back(name + "@" + std::to_string(engine::Time::time())); };
  }
};

TEST_F(SchedulingTest, DelayCallCases) {
  struct Row {
    const char* name;
    std::function<void(DelayCallMgr&, SchedulingTest&)> before;  // before the first frame
    std::function<void(DelayCallMgr&, SchedulingTest&)> at1s;    // after the frame at 1 s
    std::vector<std::string> calls;                              // after 3 s
  };
  const std::vector<Row> rows = {
      {"a later call under the same tag replaces the first",
       [](DelayCallMgr& m, SchedulingTest& t) {
         m.Call("a", 5, t.Record("f"));
         m.Call("a", 1, t.Record("g"));
       }, nullptr, {"g@1.000000"}},
      {"untagged calls all run", [](DelayCallMgr& m, SchedulingTest& t) {
         // The later due time is armed first, so the expected order shows that calls run by due
         // time and not by order of arrival.
         m.Call(1.5f, t.Record("x"));
         m.Call(0.5f, t.Record("y"));
       }, nullptr, {"y@0.500000", "x@1.500000"}},
      {"cancel stops it", [](DelayCallMgr& m, SchedulingTest& t) { m.Call("a", 2, t.Record("f")); },
       [](DelayCallMgr& m, SchedulingTest&) { m.Cancel("a"); }, {}},
      {"cancel after the call ran changes nothing; the tag works again",
       [](DelayCallMgr& m, SchedulingTest& t) { m.Call("a", 0.5f, t.Record("f")); },
       [](DelayCallMgr& m, SchedulingTest& t) {
         m.Cancel("a");
         m.Cancel("never");
         // Armed at 1 s with a delay of 1 s, hence the expected run at 2 s.
         m.Call("a", 1, t.Record("g"));
       }, {"f@0.500000", "g@2.000000"}},
      {"clear stops tagged and untagged calls", [](DelayCallMgr& m, SchedulingTest& t) {
         m.Call("a", 2, t.Record("f"));
         m.Call(2, t.Record("g"));
       }, [](DelayCallMgr& m, SchedulingTest&) { m.Clear(); }, {}},
      {"a missing callback is ignored", [](DelayCallMgr& m, SchedulingTest&) { m.Call("a", 0, nullptr); }, nullptr, {}},
      {"game time frozen: nothing runs", [](DelayCallMgr& m, SchedulingTest& t) {
         engine::Time::SetTimeScale(0);
         m.Call(0.5f, t.Record("f"));
       }, nullptr, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The expected times count from zero in each row, so the engine is reset first and the manager
    // is fetched only afterwards.
    engine::Engine::Reset();
    m_calls.clear();
    DelayCallMgr* mgr = DelayCallMgr::instance();
    row.before(*mgr, *this);
    // Four frames of 0.25 s reach 1 s, where at1s acts; the eight after it reach 3 s.
    Steps(4, DT);
    if (row.at1s) row.at1s(*mgr, *this);
    Steps(8, DT);
    EXPECT_EQ(m_calls, row.calls);
  }
  // The last row set the global time scale to 0, so it is put back once the loop ends.
  engine::Time::SetTimeScale(1);
}

TEST_F(SchedulingTest, ZeroDelayRunsOnALaterFrameAndTheManagerSurvivesSceneChanges) {
  DelayCallMgr* mgr = DelayCallMgr::instance();
  EXPECT_EQ(mgr->GetSceneObject()->Name(), "DelayCallMgr");
  // Even with no delay the call waits for a frame: the list is still empty here, and the entry
  // carries 0.25, the time of the first step.
  mgr->Call({}, 0, Record("f"));
  EXPECT_TRUE(m_calls.empty()) << "never synchronous";
  engine::LoadScene("next");
  ASSERT_EQ(DelayCallMgr::instance(), mgr);
  engine::Engine::Step(DT);
  EXPECT_EQ(m_calls, (std::vector<std::string>{"f@0.250000"}));
}

// Counts before each wait and before the throw, so a count of 3 means the failing step was
// reached.
Routine Steps3ThenThrow(int* steps) {
  ++*steps;
  co_await engine::NextFrame{};
  ++*steps;
  co_await engine::NextFrame{};
  ++*steps;
  throw std::runtime_error("third step failed");
}

Routine TwoFrames(int* steps) {
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  ++*steps;
}

// The frame is written only after Try has ended, so it tells when the caller went on; the test's
// initial -1 would mean it never did.
Routine AfterTry(Routine inner, int64_t* resumedInFrame) {
  co_await RoutineUtils::Try(std::move(inner));
  *resumedInFrame = engine::Time::frameCount();
}

TEST_F(SchedulingTest, TryLogsAFailingStepOnceAndEndsInThatStep) {
  Host* host = engine::SceneObject::Create("host")->AddComponent<Host>();
  int steps = 0;
  int64_t resumedIn = -1;
  // The first part runs within StartRoutine, up to the first wait. That makes the count 1 here, 2
  // after the first frame and 3 after the second, which is also the frame in which the caller
  // resumes.
  auto handle = host->StartRoutine(AfterTry(Steps3ThenThrow(&steps), &resumedIn));
  engine::Engine::Step(DT);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(host->IsRoutineRunning(handle));
  engine::Engine::Step(DT);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(resumedIn, 2) << "the failing step yields nothing: the caller goes on in the same frame";
  EXPECT_FALSE(host->IsRoutineRunning(handle));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"third step failed"}));
}

TEST_F(SchedulingTest, ThrowingIteratorCallsDoneOnceWithNullOrTheError) {
  Host* host = engine::SceneObject::Create("host")->AddComponent<Host>();
  struct Row {
    const char* name;
    bool throws;
  };
  for (Row row : {Row{"ends normally", false}, Row{"throws", true}}) {
    SCOPED_TRACE(row.name);
    int steps = 0, doneCalls = 0;
    // Differs from the empty text of a normal end, so a done that was never called cannot pass for
    // one called with null.
    std::string doneError = "unset";
    // The error list grows across the rows, so each row compares against its own starting size.
    size_t errorsBefore = Errors().size();
    // The callback and the routine refer to locals of this loop pass. Both routines wait for two
    // frames, so the four steps below end them before those locals go away.
    auto handle = RoutineUtils::StartThrowingRoutine(
        host, row.throws ? Steps3ThenThrow(&steps) : TwoFrames(&steps), [&](std::exception_ptr error) {
          ++doneCalls;
          doneError = error ? RoutineUtils::ErrorText(error) : "";
        });
    EXPECT_TRUE(handle);
    Steps(4, DT);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(doneError, row.throws ? "third step failed" : "");
    EXPECT_EQ(Errors().size(), errorsBefore + (row.throws ? 1 : 0));
    EXPECT_FALSE(host->IsRoutineRunning(handle));
  }
}

TEST_F(SchedulingTest, StopwatchMeasuresInDebugModeOnly) {
  StopwatchUtils& watch = StopwatchUtils::Instance();
  EXPECT_EQ(&watch, &StopwatchUtils::Instance());
  int64_t now = 0;
  // The fake clock counts nanoseconds and is read through a reference to now, so the real source
  // has to be put back before this test returns.
  watch.SetTimeSource([&] { return now; });
  std::vector<std::string> warnings;
  auto id = engine::Log::SubscribeMainThread([&](const std::string& text, const std::string&, engine::LogType type) {
    if (type == engine::LogType::Warning) warnings.push_back(text);
  });
  // DebugMode is global; its value is kept here and restored at the end for the tests that follow.
  const bool debugMode = AppConst::DebugMode;

  AppConst::DebugMode = false;
  watch.StartStopwatch("off:");
  EXPECT_FALSE(watch.StopwatchisRun());
  watch.StopStopwatch();
  EXPECT_TRUE(warnings.empty());

  AppConst::DebugMode = true;
  watch.StartStopwatch("初始化耗时:");
  EXPECT_TRUE(watch.StopwatchisRun());
  now += 1'234'999'999;  // whole milliseconds only: 1234
  watch.StopStopwatch();
  watch.StartStopwatch("again:");  // continues the accumulated time
  now += 1'000'000'000;
  // 1234 ms from the first interval and 1000 ms from this one give 2.234s.
  watch.StopStopwatch();
  watch.ReStartStopwatch("fresh:");
  now += 500'000'000;
  watch.StopStopwatch();
  watch.StartStopwatch("reset:");
  // A reset stops the watch without logging, so "reset:" is missing from the expected warnings.
  watch.ResetStopwatch();
  EXPECT_FALSE(watch.StopwatchisRun());
  EXPECT_EQ(warnings, (std::vector<std::string>{"初始化耗时:1.234s", "again:2.234s", "fresh:0.5s"}));

  AppConst::DebugMode = debugMode;
  engine::Log::Unsubscribe(id);
  watch.SetTimeSource(engine::MonotonicNanoseconds);
}

Routine WaitShared(const IEnumeratorTool* tool, int64_t* frame) {
  co_await tool->waitForOneSecond();
  *frame = engine::Time::frameCount();
}

TEST_F(SchedulingTest, SharedOneSecondWait) {
  // The instance pointer is shared by the whole process. It is cleared so that the component added
  // next can become the instance, and cleared again at the end so that it does not outlast this
  // test's scene.
  IEnumeratorTool::set_instance(nullptr);
  auto* tool = engine::SceneObject::Create("tool")->AddComponent<IEnumeratorTool>();
  EXPECT_EQ(IEnumeratorTool::instance(), tool);
  int64_t frame = -1;
  tool->StartRoutine(WaitShared(tool, &frame));
  // The wait is due in frame 4, as 4 * 0.25 s is 1 s. The fifth step leaves room for a late
  // resume, which would then record 5.
  Steps(5, DT);
  EXPECT_EQ(frame, 4) << "resumes in the frame at 1 s";
  IEnumeratorTool::set_instance(nullptr);
}

}  // namespace
