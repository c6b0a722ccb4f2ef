/*
 * Steps a tween manager with hand-picked frame times and compares the values written, the
 * callbacks run and the state of the handles. Most tests share a fixture: Track makes a linear
 * tween that logs its writes, and Run feeds the manager equal frames. Options are chained onto a
 * tween before the first update, since that is when it begins to run. Further down, callbacks
 * kill, complete and create tweens while the manager is stepping, and setters throw. The closing
 * churn test does this at random with a manager of its own, checking the live count against the
 * handles after every frame.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  // The switch is set through a static call and not on the fixture, so TearDown has to turn it
  // back on for whatever runs next.
  void SetUp() override { Log::SetTerminalOutput(false); }
  void TearDown() override { Log::SetTerminalOutput(true); }

  // A linear float tween over `value` that records every write.
  Tween Track(float& value, float end, float duration) {
    // The closures hold `value` by reference, so it must outlive the tween, or the tween must be
    // killed before `value` goes out of scope.
    return m_tweens
        .To([&value] { return value; },
            [this, &value](float v) {
              value = v;
              m_writes.push_back(v);
            },
            end, duration)
        .SetEase(Ease::Linear);
  }
  void Run(int frames, float dt) {
    // Scaled and unscaled time get the same step, so a tween advances equally whichever clock it
    // follows.
    for (int i = 0; i < frames; ++i) m_tweens.Update(dt, dt);
  }

  TweenManager m_tweens;
  std::vector<float> m_writes;
};

TEST_F(TweenTest, ReachesTheEndValueExactlyWithCallbacksInOrder) {
  float value = 0.1f;
  std::vector<std::string> events;
  Tween tween = Track(value, 0.3f, 1.0f)
                    .OnUpdate([&] { events.push_back("update"); })
                    .OnComplete([&] { events.push_back("complete"); })
                    .OnKill([&] { events.push_back("kill"); });
  EXPECT_TRUE(m_writes.empty()) << "nothing runs before the first update";
  // Three quarters of the way from 0.1 to 0.3 is 0.1 + 0.2 * 0.75 = 0.25, compared with a
  // tolerance because the sum rounds. The final value below is compared exactly.
  Run(3, 0.25f);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_NEAR(value, 0.25f, 1e-6f);
  Run(1, 0.25f);
  EXPECT_EQ(value, 0.3f) << "the end value itself, not start + change";
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(m_tweens.ActiveCount(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"update", "update", "update", "update", "complete", "kill"}));
  Run(2, 0.25f);
  EXPECT_EQ(m_writes.size(), 4u) << "a finished tween writes no more";
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  float value = 0;
  Track(value, 10.0f, 1.0f).SetDelay(0.5f);
  value = 4.0f;  // changes before the start count
  Run(1, 0.25f);
  EXPECT_TRUE(m_writes.empty());
  value = 6.0f;
  // The delay has 0.25 s left, so the other 0.25 s already moves the tween. The start is read as 6
  // at that moment, giving 6 + (10 - 6) * 0.25 = 7.
  Run(1, 0.5f);  // 0.25 s of this frame goes past the delay
  ASSERT_EQ(m_writes.size(), 1u);
  EXPECT_FLOAT_EQ(value, 6.0f + 4.0f * 0.25f);
}

TEST_F(TweenTest, RelativeEndIsAddedToTheStart) {
  float value = 5.0f;
  // The end becomes 5 + 3 = 8, so halfway is 6.5. An absolute end of 3 would have moved the value
  // down instead.
  Track(value, 3.0f, 1.0f).SetRelative();
  Run(1, 0.5f);
  EXPECT_FLOAT_EQ(value, 6.5f);
  Run(1, 0.5f);
  EXPECT_FLOAT_EQ(value, 8.0f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndForever) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    int frames;  // of 0.5 s over a 1 s tween from 0 to 10
    std::vector<float> writes;
    int stepCompletes;
    bool activeAfter;
  };
  // A frame that lands on a cycle boundary writes the start of the next cycle if there is one:
  // Restart writes 0 there, Yoyo writes 10 because it turns round at the end. Only the last cycle
  // of a Restart tween writes 10. The finite cases run more frames than they have writes where
  // possible, which shows that an ended tween stays quiet.
  const Case cases[] = {
      {"restart x3", 3, LoopType::Restart, 7, {5, 0, 5, 0, 5, 10}, 3, false},
      {"yoyo x2 ends at start", 2, LoopType::Yoyo, 5, {5, 10, 5, 0}, 2, false},
      {"yoyo x3 ends at end", 3, LoopType::Yoyo, 6, {5, 10, 5, 0, 5, 10}, 3, false},
      {"forever", -1, LoopType::Yoyo, 9, {5, 10, 5, 0, 5, 10, 5, 0, 5}, 4, true},
      {"0 means once", 0, LoopType::Restart, 3, {5, 10}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_writes.clear();
    float value = 0;
    int stepCompletes = 0;
    Tween tween = Track(value, 10.0f, 1.0f).SetLoops(c.loops, c.type).OnStepComplete([&] { ++stepCompletes; });
    Run(c.frames, 0.5f);
    EXPECT_EQ(m_writes, c.writes);
    EXPECT_EQ(stepCompletes, c.stepCompletes);
    EXPECT_EQ(tween.IsActive(), c.activeAfter);
    // The endless case is still active here, and its closures refer to locals of this iteration,
    // so it must end before they go out of scope.
    tween.Kill();
  }
}

TEST_F(TweenTest, OneLongFramePassesSeveralCycles) {
  float value = 0;
  Tween tween = Track(value, 10.0f, 1.0f).SetLoops(-1, LoopType::Restart);
  // 3.25 s over a 1 s cycle is three whole cycles with 0.25 s left over, hence a value of 10 *
  // 0.25 = 2.5.
  Run(1, 3.25f);
  EXPECT_EQ(tween.CompletedLoops(), 3);
  EXPECT_NEAR(tween.Elapsed(), 0.25f, 1e-6f);
  EXPECT_NEAR(value, 2.5f, 1e-5f);
  float finite = 0;
  Tween once = Track(finite, 1.0f, 1.0f).SetLoops(2);
  // Time far beyond the two cycles is dropped and the value stops at the end.
  Run(1, 100.0f);
  EXPECT_FALSE(once.IsActive());
  EXPECT_EQ(finite, 1.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
  float value = 0;
  bool completed = false;
  // Endless loops of zero length would never use up any time, so a zero duration has to finish at
  // once despite the -1, even in a frame of 0 s.
  Track(value, 7.0f, 0.0f).SetLoops(-1).OnComplete([&] { completed = true; });
  Run(1, 0.0f);
  EXPECT_EQ(value, 7.0f);
  EXPECT_TRUE(completed);
  EXPECT_EQ(m_tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  float a = 0, b = 0;
  int completes = 0, kills = 0;
  Tween first = Track(a, 10.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Tween second = Track(b, 10.0f, 1.0f).SetRelative().OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Run(1, 0.5f);
  first.Kill();
  EXPECT_EQ(a, 5.0f) << "a plain kill leaves the value where it is";
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  second.Kill(true);
  EXPECT_EQ(b, 10.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 2);
  first.Kill(true);  // already gone: nothing happens
  EXPECT_EQ(completes, 1);

  // Completing a tween that is still in its delay starts it first, so relative ends hold.
  float c = 2.0f;
  // The kill comes before any update, so the start value 2 has not been read yet. Reading it
  // during completion gives the end 2 + 3 = 5.
  Track(c, 3.0f, 1.0f).SetDelay(5.0f).SetRelative().Kill(true);
  EXPECT_EQ(c, 5.0f);
}

TEST_F(TweenTest, KillAndPauseByIdAndKillAll) {
  float a = 0, b = 0, c = 0;
  Track(a, 1.0f, 1.0f).SetId("ui");
  Track(b, 1.0f, 1.0f).SetId("ui");
  Track(c, 1.0f, 1.0f);
  EXPECT_EQ(m_tweens.Kill(""), 0) << "the empty id names no tween";
  EXPECT_EQ(m_tweens.Pause("ui"), 2);
  Run(1, 0.5f);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(c, 0.5f);
  EXPECT_EQ(m_tweens.Play("ui"), 2);
  // The paused half second does not count for the two tweens that were resumed, so `a` stands at
  // 0.25 while `c` has reached 0.75.
  Run(1, 0.25f);
  EXPECT_EQ(a, 0.25f);
  EXPECT_EQ(m_tweens.Kill("ui", true), 2);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(m_tweens.ActiveCount(), 1);
  EXPECT_EQ(m_tweens.KillAll(), 1);
  EXPECT_EQ(m_tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, PausedTweenKeepsItsTimeAndIndependentTweenIgnoresTimeScale) {
  float paused = 0, scaled = 0, unscaled = 0;
  Tween tween = Track(paused, 1.0f, 1.0f);
  Track(scaled, 1.0f, 1.0f);
  Track(unscaled, 1.0f, 1.0f).SetUpdate(true);
  m_tweens.Update(0.25f, 0.25f);
  tween.Pause();
  EXPECT_FALSE(tween.IsPlaying());
  m_tweens.Update(0.0f, 0.5f);  // time scale 0: only unscaled time moves
  EXPECT_EQ(paused, 0.25f);
  EXPECT_EQ(scaled, 0.25f);
  EXPECT_EQ(unscaled, 0.75f);
  tween.Play();
  m_tweens.Update(0.25f, 0.25f);
  EXPECT_EQ(paused, 0.5f);
  // The tween on unscaled time had already finished at 0.75 + 0.25 = 1 in the update before; the
  // resumed one is still running and must ignore the negative step.
  m_tweens.Update(-1.0f, std::nanf(""));  // a clock that went backwards moves nothing
  EXPECT_EQ(paused, 0.5f);
  EXPECT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, Vector3TweenMovesEveryComponent) {
  Vector3 position{1, 2, 3};
  // The relative end is added per component, so (1, 2, 3) heads for (2, 3, 4). All the values are
  // exact in binary, which allows an exact comparison.
  m_tweens.To([&] { return position; }, [&](Vector3 v) { position = v; }, Vector3{1, 1, 1}, 1.0f)
      .SetEase(Ease::Linear)
      .SetRelative();
  m_tweens.Update(0.5f, 0.5f);
  EXPECT_EQ(position, (Vector3{1.5f, 2.5f, 3.5f}));
  m_tweens.Update(0.5f, 0.5f);
  EXPECT_EQ(position, (Vector3{2, 3, 4}));
}

TEST_F(TweenTest, CustomEasesInBothForms) {
  float square = 0, full = 0;
  std::vector<float> seen;
  // The one-argument form receives time as a fraction of the duration: 1 s of 2 s is 0.5, squared
  // 0.25, times 10 is 2.5.
  m_tweens.To([&] { return square; }, [&](float v) { square = v; }, 10.0f, 2.0f).SetEase([](float t) { return t * t; });
  // The four-argument form receives raw time and duration. Overshoot 3 and period 0.5 come from
  // the earlier SetEase call, so setting a function replaces the curve but keeps those two
  // numbers.
  m_tweens.To([&] { return full; }, [&](float v) { full = v; }, 10.0f, 2.0f)
      .SetEase(Ease::OutBack, 3.0f, 0.5f)
      .SetEase([&](float time, float duration, float overshoot, float period) {
        seen = {time, duration, overshoot, period};
        return 0.5f;
      });
  m_tweens.Update(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(square, 2.5f);
  EXPECT_FLOAT_EQ(full, 5.0f);
  EXPECT_EQ(seen, (std::vector<float>{1.0f, 2.0f, 3.0f, 0.5f}));
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndSettable) {
  float a = 0, b = 0;
  m_tweens.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
  // The default is taken when a tween is created. The first tween keeps OutQuad, 1 - 0.5 * 0.5 =
  // 0.75 at half time, and the second gets InQuad, 0.5 * 0.5 = 0.25.
  m_tweens.SetDefaultEase(Ease::InQuad);
  m_tweens.To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
  m_tweens.Update(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(a, 0.75f);
  EXPECT_FLOAT_EQ(b, 0.25f);
}

// The stepping loop must survive callbacks that reshape the tween list under it.
TEST_F(TweenTest, CallbacksThatKillOrCreateTweensWhileStepping) {
  float a = 0, b = 0, c = 0;
  // Declared before the callback that captures it and assigned only after the tween for `a`
  // exists. This puts its tween behind `a` in stepping order, while `earlier` is ahead of it.
  Tween later;
  Tween earlier = Track(c, 1.0f, 1.0f);
  int bWrites = 0;
  Track(a, 1.0f, 1.0f).OnUpdate([&] {
    later.Kill();    // not yet stepped this frame
    earlier.Kill();  // already stepped this frame
  });
  later = m_tweens.To([&] { return b; }, [&](float v) { b = v, ++bWrites; }, 1.0f, 1.0f);
  Run(1, 0.5f);
  EXPECT_EQ(bWrites, 0) << "killed before its turn: never written";
  EXPECT_FALSE(later.IsActive());
  EXPECT_FALSE(earlier.IsActive());
  EXPECT_EQ(c, 0.5f);
  EXPECT_EQ(m_tweens.ActiveCount(), 1);

  // Creating many tweens from a callback grows the pool mid-step; the new ones start next frame.
  std::vector<float> spawned(600, 0.0f);
  bool spawnedOnce = false;
  float d = 0;
  Track(d, 1.0f, 1.0f).OnUpdate([&] {
    // Without this flag each later frame would add another 600 tweens writing to the same floats.
    if (spawnedOnce) return;
    spawnedOnce = true;
    for (float& f : spawned) m_tweens.To([&f] { return f; }, [&f](float v) { f = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  });
  Run(1, 0.25f);
  EXPECT_EQ(d, 0.25f);
  EXPECT_EQ(spawned[599], 0.0f) << "created this frame, stepped from the next";
  Run(1, 0.25f);
  EXPECT_EQ(d, 0.5f);
  EXPECT_EQ(spawned[0], 0.25f);
  EXPECT_EQ(spawned[599], 0.25f);
}

TEST_F(TweenTest, CallbackThatKillsOrCompletesItsOwnTween) {
  float a = 0, b = 0;
  int completes = 0, kills = 0;
  Tween self;
  // The handle is captured by reference because it is assigned only once the whole chain has
  // returned; the callback first runs in a later update, when it is set.
  self = Track(a, 1.0f, 1.0f).OnUpdate([&] { self.Kill(); }).OnKill([&] { ++kills; });
  Tween completing;
  // Half a second leaves this tween unfinished, so the Kill(true) after the run is what completes
  // it. The call inside OnComplete then arrives while completion is still under way.
  completing = Track(b, 1.0f, 1.0f).OnComplete([&] {
    ++completes;
    completing.Kill(true);  // re-entry while completing must not complete twice
  });
  Run(1, 0.5f);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(self.IsActive());
  completing.Kill(true);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(b, 1.0f);
}

TEST_F(TweenTest, StaleHandleStaysInertAfterItsRecordIsReused) {
  float a = 0, b = 0;
  Tween old = Track(a, 1.0f, 1.0f);
  old.Kill();
  Run(1, 0.1f);  // releases the record
  Tween fresh = Track(b, 1.0f, 1.0f);
  EXPECT_FALSE(old.IsActive());
  old.Kill(true);
  // If this reached the tween now using the record, `fresh` would sit in a 100 s delay and `b`
  // would still be 0 after the next half second. The generation number kept with each record is
  // what tells the handles apart.
  old.SetDelay(100.0f);
  EXPECT_TRUE(fresh.IsActive());
  Run(1, 0.5f);
  EXPECT_EQ(b, 0.5f);
  EXPECT_FALSE(old == fresh);
}

TEST_F(TweenTest, SafeModeKillsTheFailingTweenAndLogs) {
  std::vector<std::string> logged;
  m_tweens.SetLogFilter([&](LogType, const std::string& message) {
    logged.push_back(message);
    return false;
  });
  float ok = 0;
  bool killed = false;
  // Created ahead of the healthy tween, so the exception is thrown before that one has had its
  // turn in the frame.
  m_tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f)
      .OnKill([&] { killed = true; });
  Track(ok, 1.0f, 1.0f);
  Run(1, 0.5f);
  EXPECT_TRUE(killed);
  EXPECT_EQ(ok, 0.5f) << "the other tweens go on";
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("setter broke"), std::string::npos) << logged[0];

  // With the second argument false, the setter's exception leaves Update instead of being logged.
  m_tweens.Init(true, false);
  m_tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("unsafe"); }, 1.0f, 1.0f);
  EXPECT_THROW(Run(1, 0.1f), std::runtime_error);
  m_tweens.KillAll();
  Run(1, 0.1f);  // the manager is usable again (not stuck "inside a step")
  // The extra 0.1 comes from the frame that threw, where this tween was stepped ahead of the
  // failing one. KillAll ended it afterwards, so the last run adds nothing.
  EXPECT_EQ(ok, 0.6f);
}

TEST_F(TweenTest, NestedUpdateIsIgnoredAndLogFilterSeesIt) {
  std::vector<std::string> logged;
  m_tweens.SetLogFilter([&](LogType type, const std::string& message) {
    logged.push_back(message);
    return type == LogType::Error;
  });
  float a = 0;
  // If the inner update took effect, `a` would move by a further 0.5 in this frame.
  Track(a, 1.0f, 1.0f).OnUpdate([&] { m_tweens.Update(0.5f, 0.5f); });
  Run(1, 0.25f);
  EXPECT_EQ(a, 0.25f);
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(TweenTest, CapacitiesAreRecorded) {
  m_tweens.Init(true, true, LogBehaviour::ErrorsOnly);
  m_tweens.SetTweensCapacity(200, 10);
  EXPECT_EQ(m_tweens.TweensCapacity(), 200);
  EXPECT_EQ(m_tweens.SequencesCapacity(), 10);
  EXPECT_EQ(m_tweens.GetLogBehaviour(), LogBehaviour::ErrorsOnly);
  // One more value than the capacity of 200. The vector is sized up front because the closures
  // keep references to its elements.
  std::vector<float> values(201);
  for (float& v : values) m_tweens.To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f);
  EXPECT_EQ(m_tweens.ActiveCount(), 201) << "past the capacity the pool grows";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Callbacks that kill, complete, pause and create tweens at random while the list is being
// stepped; a fixed seed keeps it reproducible. The live count must match the handles, and
// under ASan nothing may touch a released record.
TEST(TweenChurnTest, RandomCallbacksKeepTheBookkeepingConsistent) {
  Log::SetTerminalOutput(false);
  TweenManager tweens;
  std::mt19937 random(12345);
  std::vector<Tween> handles;
  std::vector<float> values(4096, 0.0f);
  size_t nextValue = 0;
  int kills = 0;
  // A std::function, so that the update callback can call it again to create tweens from inside a
  // step.
  std::function<void()> spawn = [&] {
    // The vector never resizes, so the pointers stay valid. Callbacks stop spawning at 2000
    // handles, so no two tweens share one of the 4096 floats.
    float* v = &values[nextValue++ % values.size()];
    // Durations run from 0.05 to 0.5 s, delays from 0 to 0.1 s, and loop counts from -1 (endless)
    // to 2, so with 0.02 s frames tweens end throughout the run.
    Tween t = tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.05f + (random() % 10) * 0.05f)
                  .SetLoops(static_cast<int>(random() % 4) - 1, random() % 2 ? LoopType::Yoyo : LoopType::Restart)
                  .SetDelay((random() % 3) * 0.05f)
                  .OnKill([&] { ++kills; });
    t.OnUpdate([&] {
      // A copy: completing another tween may spawn more and grow `handles`.
      Tween other = handles[random() % handles.size()];
      switch (random() % 16) {
        case 0: other.Kill(); break;
        case 1: other.Kill(true); break;
        case 2: other.Pause(); break;
        case 3: other.Play(); break;
        case 4:
          if (handles.size() < 2000) spawn();
          break;
        default: break;
      }
    });
    handles.push_back(t);
  };
  for (int i = 0; i < 300; ++i) spawn();
  for (int frame = 0; frame < 300; ++frame) {
    tweens.Update(0.02f, 0.02f);
    int live = 0;
    for (const Tween& h : handles) live += h.IsActive() ? 1 : 0;
    ASSERT_EQ(live, tweens.ActiveCount()) << "frame " << frame;
    // Resumes a random tween from outside a step, as callbacks otherwise do it only from within
    // one.
    if (frame % 50 == 0) handles[random() % handles.size()].Play();
  }
  int ended = static_cast<int>(handles.size()) - tweens.ActiveCount();
  EXPECT_EQ(kills, ended) << "OnKill once per tween that went away";
  EXPECT_GT(ended, 100);
  // The tweens still alive get their OnKill here, which brings the count up to one for every
  // handle ever made.
  tweens.KillAll();
  EXPECT_EQ(kills, static_cast<int>(handles.size()));
  Log::SetTerminalOutput(true);
}

}  // namespace
}  // namespace engine
