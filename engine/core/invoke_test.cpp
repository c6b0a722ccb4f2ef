/*
 * Tests delayed calls by stepping the engine with chosen frame times and reading what a small test
 * behaviour wrote down. The behaviour notes method name and game time in a journal owned by the
 * fixture, and the fixture also collects log messages with their context. Each case starts from a
 * reset world with one object, "Tower", and checks timing, order, cancelling or error handling
 * through those two records.
 */
#include "engine/core/invoke.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace invoke_test {

using engine::Engine;
using engine::SceneObject;

// Fire, Reload and Explode are callable by name; Aim is registered as well but takes a parameter,
// so Invoke has to refuse it.
class Cannon : public engine::Behaviour {
 public:
  std::vector<std::string>* journal = nullptr;
  int shots = 0;
  // Makes the next Update schedule a Fire with no delay, once; Update clears it first.
  bool invokeFromUpdate = false;

  void Fire() {
    ++shots;
    Note("Fire@" + std::to_string(engine::Time::time()));
  }
  void Reload() { Note("Reload@" + std::to_string(engine::Time::time())); }
  void Explode() { throw std::runtime_error("boom"); }
  void Aim(float) {}

 protected:
  void Update() override {
    if (invokeFromUpdate) {
      invokeFromUpdate = false;
      engine::Invoke(*this, "Fire", 0);
      Note("scheduled@" + std::to_string(engine::Time::frameCount()));
    }
  }

 private:
  // Does nothing without a journal, so a Cannon made outside SetUp still counts its shots.
  void Note(std::string s) {
    if (journal) journal->push_back(std::move(s));
  }
};

const engine::TypeInfo& Reflect(engine::TypeTag<Cannon>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<Cannon>("test.Cannon")
                                            .Base<engine::Behaviour>()
                                            .Method("Fire", &Cannon::Fire)
                                            .Method("Reload", &Cannon::Reload)
                                            .Method("Explode", &Cannon::Explode)
                                            .Method("Aim", &Cannon::Aim)
                                            .Register();
  return type;
}

struct Invokes : ::testing::Test {
  void SetUp() override {
    Engine::Reset();
    engine::RegisterTypes<Cannon>();
    engine::Log::SetTerminalOutput(false);
    // The subscription captures the fixture, so TearDown has to unsubscribe before the fixture
    // goes away.
    m_log = engine::Log::SubscribeMainThread([this](const std::string& text, const std::string& context, engine::LogType type) {
      logged.push_back(std::string(engine::LogTypeName(type)) + ": " + text + " | " + context);
    });
    cannon = SceneObject::Create("Tower")->AddComponent<Cannon>();
    cannon->journal = &journal;
  }
  void TearDown() override {
    engine::Log::Unsubscribe(m_log);
    engine::Log::SetTerminalOutput(true);
    Engine::Reset();
  }
  // The default 0.25 is exact in binary, so sums such as four steps making 1.0 carry no rounding
  // error and the due comparisons are exact.
  static void Steps(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) Engine::Step(dt);
  }

  Cannon* cannon = nullptr;
  std::vector<std::string> journal;
  std::vector<std::string> logged;
  engine::Log::SubscriptionId m_log = 0;
};

TEST_F(Invokes, RunsOnceWhenGameTimeReachesTheDelay) {
  engine::Invoke(*cannon, "Fire", 1.0f);
  EXPECT_TRUE(engine::IsInvoking(*cannon, "Fire"));
  EXPECT_TRUE(engine::IsInvoking(*cannon));
  EXPECT_FALSE(engine::IsInvoking(*cannon, "Reload"));
  // Three steps reach 0.75, short of the delay; the fourth lands exactly on 1.0, which already
  // counts as due.
  Steps(3);
  EXPECT_EQ(cannon->shots, 0);
  Steps(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"Fire@1.000000"}));
  Steps(4);
  EXPECT_EQ(cannon->shots, 1);
  EXPECT_FALSE(engine::IsInvoking(*cannon));
}

TEST_F(Invokes, EarliestDueFirstAndNeverInTheSchedulingFrame) {
  engine::Invoke(*cannon, "Reload", 0.2f);
  engine::Invoke(*cannon, "Fire", 0.1f);
  // One step to 0.3 passes both due times. Fire, due at 0.1, must come before Reload at 0.2
  // although it was scheduled second.
  Steps(1, 0.3);
  EXPECT_EQ(journal, (std::vector<std::string>{"Fire@0.300000", "Reload@0.300000"}));

  journal.clear();
  cannon->invokeFromUpdate = true;  // Invoke(…, 0) from inside Update
  // This is frame 2, at 0.55. The Update callbacks run after Update, so the new call is already
  // due in the same frame and only the frame test holds it back until frame 3, at 0.8.
  Steps(1);
  Steps(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"scheduled@2", "Fire@0.800000"}));
}

TEST_F(Invokes, RepeatingUntilCancelled) {
  engine::InvokeRepeating(*cannon, "Fire", 0.5f, 0.5f);
  // Due at 0.5, 1.0, 1.5 and 2.0, which makes four shots.
  Steps(8);  // t = 0.25 .. 2.0
  EXPECT_EQ(cannon->shots, 4);
  engine::CancelInvoke(*cannon, "Fire");
  EXPECT_FALSE(engine::IsInvoking(*cannon));
  Steps(4);
  EXPECT_EQ(cannon->shots, 4);
  // The rate is checked before scheduling, so the throw leaves nothing queued.
  EXPECT_THROW(engine::InvokeRepeating(*cannon, "Fire", 0, 0), std::invalid_argument);

  engine::Invoke(*cannon, "Fire", 1);
  engine::Invoke(*cannon, "Reload", 1);
  engine::CancelInvoke(*cannon);
  Steps(8);
  EXPECT_EQ(cannon->shots, 4);
}

TEST_F(Invokes, GameTimeScaleAppliesAndDisabledBehavioursStillRun) {
  engine::Invoke(*cannon, "Fire", 0.5f);
  cannon->SetEnabled(false);
  engine::Time::SetTimeScale(0);
  // With a scale of 0 game time stands still for eight frames. The two later steps add 0.5, just
  // enough for the call.
  Steps(8);
  EXPECT_EQ(cannon->shots, 0);
  engine::Time::SetTimeScale(1);
  Steps(2);
  EXPECT_EQ(cannon->shots, 1);
}

TEST_F(Invokes, UnknownMethodsAreLoggedAndDestroyedTargetsDropped) {
  engine::Invoke(*cannon, "Launch", 0);
  engine::Invoke(*cannon, "Aim", 0);  // has a parameter
  // No frame has run yet, so this also requires messages logged on the main thread to arrive at
  // once.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], "Error: Invoke: no method 'Launch' without parameters is registered on test.Cannon | Tower");
  EXPECT_NE(logged[1].find("'Aim'"), std::string::npos);
  EXPECT_FALSE(engine::IsInvoking(*cannon));

  engine::Invoke(*cannon, "Fire", 0.25f);
  engine::Destroy(cannon->GetSceneObject());
  // Destroy has only marked the object, so the cannon pointer is still usable here, and the call
  // already counts as gone. After the steps only the journal is read.
  EXPECT_FALSE(engine::IsInvoking(*cannon));
  Steps(3);
  EXPECT_EQ(journal.size(), 0u);
}

TEST_F(Invokes, AnExceptionIsLoggedAndOtherCallsGoOn) {
  // Both calls are due at the same time, so scheduling order puts the throwing one first, and Fire
  // shows that the loop went on.
  engine::Invoke(*cannon, "Explode", 0.25f);
  engine::Invoke(*cannon, "Fire", 0.25f);
  Steps(1);
  EXPECT_EQ(cannon->shots, 1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Exception: boom | Invoke 'Explode' on 'Tower'");
}

TEST_F(Invokes, SurvivesAWorldReset) {
  // Leaves a pending call and an installed frame callback for Reset to invalidate. The new call
  // fires only if the scheduler notices and installs its callback again. The old cannon pointer is
  // not used after the reset.
  engine::Invoke(*cannon, "Fire", 5);
  Engine::Reset();
  auto* fresh = SceneObject::Create("Again")->AddComponent<Cannon>();
  engine::Invoke(*fresh, "Fire", 0.25f);
  Steps(1);
  EXPECT_EQ(fresh->shots, 1);
}

}  // namespace invoke_test
