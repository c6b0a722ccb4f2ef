/*
 * Starts small coroutines on a behaviour, drives them with Engine::Step and checks the frame in
 * which each wait resumes and how stops, disabling, destruction and exceptions end them. The
 * coroutines report through raw pointers to locals of the test body, so those locals must outlive
 * every step that can resume them. A test may end with routines still suspended: TearDown resets
 * the engine, which destroys their frames without resuming them, and then expects a live count of
 * zero.
 */
#include "engine/core/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {
namespace {

constexpr double DT = 0.1;

struct Host : Behaviour {
  int updates = 0;
  std::vector<std::string>* trace = nullptr;
  void Update() override {
    ++updates;
    if (trace) trace->push_back("Update");
  }
  void LateUpdate() override {
    if (trace) trace->push_back("LateUpdate");
  }
  void OnGUI() override {
    if (trace) trace->push_back("OnGUI");
  }
};

template <class Wait>
Routine AwaitOnce(Wait wait, std::vector<int64_t>* frames) {
  co_await std::move(wait);
  frames->push_back(Time::frameCount());
}

Routine Frames(int count) {
  for (int i = 0; i < count; ++i) co_await NextFrame{};
}

Routine Nested(std::vector<int64_t>* frames) {
  co_await Frames(2);
  frames->push_back(Time::frameCount());
  co_await Frames(0);  // finishes without waiting: the caller goes straight on
  frames->push_back(Time::frameCount());
}

// Counts before it waits: the start gives 1 and each resumed frame adds one, so n frames leave n +
// 1.
Routine CountForever(int* counter) {
  for (;;) {
    ++*counter;
    co_await NextFrame{};
  }
}

Routine ThrowAfterFrames(int frames) {
  co_await Frames(frames);
  throw std::runtime_error("routine failed");
}

Routine RecordTo(std::vector<std::string>* trace, std::string text) {
  co_await EndOfFrame{};
  trace->push_back(text);
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Log::SetTerminalOutput(false);
    m_sub = Log::SubscribeMainThread([this](const std::string& text, const std::string& context, LogType type) {
      if (type == LogType::Exception || type == LogType::Error) m_logged.push_back(text + " @ " + context);
    });
    m_host = SceneObject::Create("Holder")->AddComponent<Host>();
  }
  void TearDown() override {
    // The callback captures this, so it has to go before the fixture does; unsubscribing first
    // also keeps messages logged by the reset out of m_logged.
    Log::Unsubscribe(m_sub);
    Log::SetTerminalOutput(true);
    Engine::Reset();
    EXPECT_EQ(Routine::LiveCount(), 0) << "a routine frame leaked";
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Engine::Step(DT);
  }

  Host* m_host = nullptr;
  std::vector<std::string> m_logged;
  Log::SubscriptionId m_sub = 0;
};

struct WaitCase {
  const char* name;
  std::function<Routine(std::vector<int64_t>*, Host*)> make;
  float timeScale;
  int64_t expectedFrame;
};

TEST_F(RoutineTest, EachWaitResumesOnTheRightFrame) {
  // Steps are 0.1 s and the first frame is 1, so 0.25 s is reached in frame 3; at timeScale 0.5
  // each frame adds 0.05 and it takes 5. The 0.3 case guards rounding: 0.3f is slightly more than
  // three double steps of 0.1, so an exact comparison in double would resume in frame 4. WaitUntil
  // expects frame 3 because the third Update runs before the condition is checked in that frame.
  const std::vector<WaitCase> cases = {
      {"NextFrame", [](auto* f, Host*) { return AwaitOnce(NextFrame{}, f); }, 1, 1},
      {"WaitForSeconds 0.25 at dt 0.1", [](auto* f, Host*) { return AwaitOnce(WaitForSeconds{0.25f}, f); }, 1, 3},
      {"WaitForSeconds 0.3 lands exactly", [](auto* f, Host*) { return AwaitOnce(WaitForSeconds{0.3f}, f); }, 1, 3},
      {"WaitForSeconds 0 still waits a frame", [](auto* f, Host*) { return AwaitOnce(WaitForSeconds{0}, f); }, 1, 1},
      {"WaitForSeconds follows timeScale", [](auto* f, Host*) { return AwaitOnce(WaitForSeconds{0.25f}, f); }, 0.5f, 5},
      {"WaitForSecondsRealtime ignores timeScale",
       [](auto* f, Host*) { return AwaitOnce(WaitForSecondsRealtime{0.25f}, f); }, 0.5f, 3},
      {"WaitUntil sees this frame's Update",
       [](auto* f, Host* h) { return AwaitOnce(WaitUntil{[h] { return h->updates >= 3; }}, f); }, 1, 3},
      {"WaitWhile", [](auto* f, Host* h) { return AwaitOnce(WaitWhile{[h] { return h->updates < 2; }}, f); }, 1, 2},
      {"WaitUntil already true waits a frame",
       [](auto* f, Host*) { return AwaitOnce(WaitUntil{[] { return true; }}, f); }, 1, 1},
      {"EndOfFrame outside a frame: the next one", [](auto* f, Host*) { return AwaitOnce(EndOfFrame{}, f); }, 1, 1},
      {"nested routine", [](auto* f, Host*) { return Nested(f); }, 1, 2},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the frame count at 0, so the expected frames are absolute; it also destroys the
    // fixture's host, hence a new one per case.
    Engine::Reset();
    Host* host = SceneObject::Create("H")->AddComponent<Host>();
    Time::SetTimeScale(c.timeScale);
    std::vector<int64_t> frames;
    RoutineHandle handle = host->StartRoutine(c.make(&frames, host));
    ASSERT_TRUE(handle);
    Steps(6);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), c.expectedFrame);
    EXPECT_FALSE(host->IsRoutineRunning(handle));
  }
}

TEST_F(RoutineTest, NestedRoutineResumesCallerInTheSameFrame) {
  std::vector<int64_t> frames;
  m_host->StartRoutine(Nested(&frames));
  Steps(3);
  // Frames(2) ends in frame 2 and its caller continues in that same resume; Frames(0) adds no
  // wait, so the second entry is 2 as well.
  EXPECT_EQ(frames, (std::vector<int64_t>{2, 2}));
}

TEST_F(RoutineTest, StartRunsToFirstWaitAndEndOfFrameFollowsLateUpdate) {
  std::vector<std::string> trace;
  m_host->trace = &trace;
  struct Starter : Behaviour {
    std::vector<std::string>* trace = nullptr;
    void Update() override {
      // Starts the routine in the middle of frame 1, so its EndOfFrame wait still belongs to that
      // frame and resumes before OnGUI.
      if (Time::frameCount() == 1) StartRoutine(RecordTo(trace, "eof"));
    }
  };
  SceneObject::Create("S")->AddComponent<Starter>()->trace = &trace;
  Steps(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"Update", "LateUpdate", "eof", "OnGUI"}));

  std::vector<int64_t> frames;
  // By GuiEnd of frame 2 the end-of-frame resumes of that frame are over, so the wait falls to
  // frame 3. The callback holds references to locals and is not removed here, so no step may
  // follow once this test body ends.
  Engine::AddFrameCallback(FramePhase::GuiEnd, [&] {
    if (Time::frameCount() == 2) m_host->StartRoutine(AwaitOnce(EndOfFrame{}, &frames));
  });
  Steps(3);
  EXPECT_EQ(frames, (std::vector<int64_t>{3})) << "awaited after this frame's end: the next frame's end";
}

TEST_F(RoutineTest, StopOnDisableDestroyAndExplicitStop) {
  int a = 0, b = 0, c = 0;
  RoutineHandle ha = m_host->StartRoutine(CountForever(&a));
  RoutineHandle hb = m_host->StartRoutine(CountForever(&b));
  EXPECT_EQ(a, 1) << "runs at once up to the first wait";
  Steps(2);
  EXPECT_EQ(a, 3);
  m_host->StopRoutine(ha);
  m_host->StopRoutine(ha);  // stopping a stopped routine does nothing
  EXPECT_FALSE(m_host->IsRoutineRunning(ha));
  EXPECT_TRUE(m_host->IsRoutineRunning(hb));
  Steps(1);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);

  m_host->SetEnabled(false);
  EXPECT_FALSE(m_host->IsRoutineRunning(hb));
  Steps(2);
  EXPECT_EQ(b, 4);
  m_host->SetEnabled(true);
  EXPECT_FALSE(m_host->IsRoutineRunning(hb)) << "re-enabling does not restart routines";

  m_host->StartRoutine(CountForever(&c));
  m_host->GetSceneObject()->SetActive(false);
  m_host->GetSceneObject()->SetActive(true);
  Steps(1);
  EXPECT_EQ(c, 1) << "deactivating the object stops them too";

  // The second start brings c to 2 before Destroy is called; the object itself goes at the end of
  // the next frame, but its routines must not run in it.
  m_host->StartRoutine(CountForever(&c));
  Destroy(m_host->GetSceneObject());
  Steps(2);
  EXPECT_EQ(c, 2) << "destroy stops them at once";
  EXPECT_EQ(Routine::LiveCount(), 0);
}

TEST_F(RoutineTest, StartOnInactiveBehaviourFailsWithoutRunning) {
  m_host->SetEnabled(false);
  int counter = 0;
  // Calling CountForever already creates the coroutine frame without running its body, so the
  // refused start has to free it; the zero live count checks that.
  RoutineHandle h = m_host->StartRoutine(CountForever(&counter));
  EXPECT_FALSE(h);
  EXPECT_EQ(counter, 0);
  ASSERT_EQ(m_logged.size(), 1u);
  EXPECT_NE(m_logged[0].find("Holder"), std::string::npos) << m_logged[0];
  EXPECT_EQ(Routine::LiveCount(), 0);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLogged) {
  int counter = 0;
  RoutineHandle bad = m_host->StartRoutine(ThrowAfterFrames(2));
  RoutineHandle good = m_host->StartRoutine(CountForever(&counter));
  Steps(4);
  EXPECT_FALSE(m_host->IsRoutineRunning(bad));
  EXPECT_TRUE(m_host->IsRoutineRunning(good));
  EXPECT_EQ(counter, 5);
  ASSERT_EQ(m_logged.size(), 1u);
  EXPECT_NE(m_logged[0].find("routine failed"), std::string::npos) << m_logged[0];
  EXPECT_NE(m_logged[0].find("Host"), std::string::npos) << m_logged[0];
  EXPECT_NE(m_logged[0].find("'Holder'"), std::string::npos) << m_logged[0];
}

// Each error must surface at the co_await that waited for it: first one thrown inside a nested
// routine, then one thrown by a condition while it is being checked. Both are caught here, so
// nothing is logged.
Routine CatchNested(std::string* caught) {
  try {
    co_await ThrowAfterFrames(1);
  } catch (const std::exception& e) {
    *caught = e.what();
  }
  try {
    co_await WaitUntil{[]() -> bool { throw std::runtime_error("predicate failed"); }};
  } catch (const std::exception& e) {
    *caught += std::string(", ") + e.what();
  }
}

TEST_F(RoutineTest, NestedAndPredicateErrorsReachTheCaller) {
  std::string caught;
  m_host->StartRoutine(CatchNested(&caught));
  Steps(3);
  EXPECT_EQ(caught, "routine failed, predicate failed");
  EXPECT_TRUE(m_logged.empty());
}

Routine StopsItself(Behaviour* self, RoutineHandle* handle, int* after) {
  // Needed before the handle is read: the start runs the body up to its first wait, and only after
  // it returns does the caller assign the handle.
  co_await NextFrame{};
  self->StopRoutine(*handle);
  ++*after;  // still runs: stopping takes effect at the next wait
  co_await NextFrame{};
  ++*after;
}

// The owner dies while this coroutine is running, so its frame has to stay until the next wait;
// self is not touched after the destroy.
Routine DestroysItsObject(Behaviour* self, int* after) {
  co_await NextFrame{};
  DestroyImmediate(self->GetSceneObject());
  ++*after;
  co_await NextFrame{};
  ++*after;
}

// Stopping itself and then running to its end, with no wait between, still frees the frame.
Routine HidesItsObjectAndEnds(Behaviour* self, int* after) {
  co_await NextFrame{};
  self->GetSceneObject()->SetActive(false);
  ++*after;
}

TEST_F(RoutineTest, RoutineThatStopsOrDestroysItsOwner) {
  RoutineHandle handle;
  int after = 0;
  handle = m_host->StartRoutine(StopsItself(m_host, &handle, &after));
  Steps(3);
  EXPECT_EQ(after, 1);

  int afterHide = 0;
  m_host->StartRoutine(HidesItsObjectAndEnds(m_host, &afterHide));
  Steps(2);
  EXPECT_EQ(afterHide, 1);
  EXPECT_EQ(Routine::LiveCount(), 0);
  // A routine cannot start on an inactive object, and the previous routine left this one inactive.
  m_host->GetSceneObject()->SetActive(true);

  int afterDestroy = 0;
  m_host->StartRoutine(DestroysItsObject(m_host, &afterDestroy));
  Steps(3);
  EXPECT_EQ(afterDestroy, 1);
  EXPECT_EQ(SceneObject::Find("Holder"), nullptr);
  EXPECT_EQ(Routine::LiveCount(), 0);
}

TEST_F(RoutineTest, ResetFreesSuspendedFramesWithNestedChildren) {
  std::vector<int64_t> frames;
  m_host->StartRoutine(Nested(&frames));
  m_host->StartRoutine(AwaitOnce(WaitForSeconds{100}, &frames));
  // Nested, the Frames(2) it is suspended in, and AwaitOnce: a nested routine has a frame of its
  // own.
  EXPECT_EQ(Routine::LiveCount(), 3);
  Engine::Reset();
  EXPECT_EQ(Routine::LiveCount(), 0);
}

}  // namespace
}  // namespace engine
