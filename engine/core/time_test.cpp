/*
 * Drives the static engine clock through whole frames and checks what scripts and callers read
 * from it. Engine and Time keep global state, so the fixture resets the engine around each test.
 * The tests cover scaled against unscaled time, the injected realtime clock, rejected settings and
 * a step from a second thread.
 */
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override {
    // The injected lambda refers to a local of the finished test body, so it is replaced before
    // Reset restarts the count on the current clock.
    Time::SetRealtimeClock(nullptr);
    Engine::Reset();
  }
};

TEST_F(TimeTest, FixedStepSeesFixedTimeAndUpdateSeesFrameTime) {
  struct Probe : Behaviour {
    // The -1 start values can't pass for a real reading, so a callback that did not run fails the
    // checks.
    float fixedDelta = -1, fixedNow = -1, frameDelta = -1, frameNow = -1;
    bool inFixed = false;
    void FixedUpdate() override {
      fixedDelta = Time::deltaTime();
      fixedNow = Time::time();
      inFixed = Time::inFixedTimeStep();
    }
    void Update() override {
      frameDelta = Time::deltaTime();
      frameNow = Time::time();
    }
  };
  Probe* p = SceneObject::Create("P")->AddComponent<Probe>();
  Time::SetTimeScale(2);
  Engine::Step(0.03);  // game time 0.06: fixed steps at 0.02, 0.04, 0.06
  EXPECT_FLOAT_EQ(p->fixedDelta, 0.02f);
  EXPECT_FLOAT_EQ(p->fixedNow, 0.06f);
  EXPECT_TRUE(p->inFixed);
  EXPECT_FLOAT_EQ(p->frameDelta, 0.06f);
  EXPECT_FLOAT_EQ(p->frameNow, 0.06f);
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.03f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.03f);
  EXPECT_FALSE(Time::inFixedTimeStep());
}

TEST_F(TimeTest, RealtimeReadsTheInjectedClock) {
  double now = 100;
  Time::SetRealtimeClock([&] { return now; });
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0);
  now = 102.5;
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 2.5f);
  Engine::Reset();
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0) << "reset restarts the count on the same clock";
}

TEST_F(TimeTest, SettersRejectNonsense) {
  EXPECT_THROW(Time::SetTimeScale(-1), std::invalid_argument);
  EXPECT_THROW(Time::SetFixedDeltaTime(0), std::invalid_argument);
  EXPECT_THROW(Time::SetMaximumDeltaTime(std::numeric_limits<float>::infinity()), std::invalid_argument);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(TimeTest, StepFromAnotherThreadIsRefused) {
  Engine::Step(0.02);
  bool refused = false;
  // The exception is caught inside the thread, since one escaping it would end the process; join
  // makes reading the flag safe.
  std::thread([&] {
    try {
      Engine::Step(0.02);
    } catch (const std::logic_error&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
  EXPECT_EQ(Time::frameCount(), 1);
}

}  // namespace
}  // namespace engine
