/*
 * Drives progress tweens by hand through Engine::Step and checks what has reached the bridges
 * after each step, first with plain floats as targets, then with a UI element on a 2D path. A
 * usual step is 0.25 s of a 1 s tween, so under a linear ease progress reads 0.25, 0.5, 0.75 and
 * 1. The tween manager is global, so the fixtures kill all tweens before and after each test. The
 * easing test at the end runs no tween and needs no fixture.
 */
#include "framework/tween/tween_bezier.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/tween/tween_log_capture.h"
#include "framework/tween/tween_test_kinds.h"

namespace Ondrel::Code {
namespace {

using test::LogCapture;
using test::TestRectTransform;

class TweenBezierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::TweenManager::Global().KillAll();
    engine::TweenManager::Global().Init();
  }
  // A test may end with a tween still running, such as the healthy one at 0.75 in the failure
  // test. Its closures point at locals of that test, so it has to be gone before anything steps
  // the engine again.
  void TearDown() override {
    engine::TweenManager::Global().KillAll();
    engine::Engine::Reset();
  }
};

// A bridge over a plain float that counts its getter calls.
struct Probe {
  // Marks "not written yet": the curves used with probes give only values of 0 or more, so a
  // remaining -1 proves that the setter did not run.
  float value = -1;
  int reads = 0;
  // The callbacks capture this, so the probe must stay in place and outlive each update of a tween
  // that uses the bridge.
  std::shared_ptr<IPropertyBridge> Bridge(IPropertyBridge::CurveFunction curve) {
    return std::make_shared<TweenBezier::DynamicPropertyBridge>([this] { return ++reads, value; },
                                                                [this](float v) { value = v; }, std::move(curve));
  }
};

TEST_F(TweenBezierTest, EveryBridgeGetsItsCurveOfProgressAndNoGetterIsCalled) {
  Probe a, b;
  auto bridges = std::make_shared<TweenBezier::BridgeList>();
  bridges->push_back(a.Bridge([](float p) { return 10 * p; }));
  bridges->push_back(b.Bridge([](float p) { return 1 - p; }));
  engine::Tween tween = TweenBezier::DOPropertyBridges(bridges, 1.0f).SetEase(engine::Ease::Linear);
  engine::Engine::Step(0.25);
  EXPECT_FLOAT_EQ(a.value, 2.5f);
  EXPECT_FLOAT_EQ(b.value, 0.75f);
  // Three more steps bring the clock to 1 s, where the curves end at 10 * 1 and 1 - 1 and the
  // tween finishes.
  for (int i = 0; i < 3; ++i) engine::Engine::Step(0.25);
  EXPECT_FLOAT_EQ(a.value, 10.0f);
  EXPECT_FLOAT_EQ(b.value, 0.0f);
  EXPECT_FALSE(tween.IsActive());
  // The tween reads its own stored progress as the start value, so a bridge's getter plays no part
  // in playback.
  EXPECT_EQ(a.reads + b.reads, 0);
}

TEST_F(TweenBezierTest, TheDefaultEaseAppliesUnlessTheCallerSetsOne) {
  Probe eased, linear;
  // Both bridges use p -> p as their curve, so each probe ends up holding the eased progress
  // itself.
  auto one = std::make_shared<TweenBezier::BridgeList>(TweenBezier::BridgeList{eased.Bridge([](float p) { return p; })});
  auto two = std::make_shared<TweenBezier::BridgeList>(TweenBezier::BridgeList{linear.Bridge([](float p) { return p; })});
  TweenBezier::DOPropertyBridges(one, 1.0f);
  TweenBezier::DOPropertyBridges(two, 1.0f).SetEase(TweenBezier::BuildEasing(0.25f, 0.1f, 0.25f, 1.0f).CustomEase());
  // Two steps reach half time. OutQuad gives 1 - (1 - 0.5)^2 = 0.75 there, while a linear ease
  // would give 0.5.
  for (int i = 0; i < 2; ++i) engine::Engine::Step(0.25);
  EXPECT_FLOAT_EQ(eased.value, 0.75f) << "OutQuad at half time";
  // The expected easing is built from double literals, the tween's from floats widened to double,
  // so 0.1 differs slightly between them and the comparison needs float tolerance.
  EXPECT_FLOAT_EQ(linear.value, static_cast<float>(CubicBezierEasing(0.25, 0.1, 0.25, 1.0).BezierEasing(0.5)));
}

TEST_F(TweenBezierTest, TheSharedListIsWalkedAnewEachUpdate) {
  auto bridges = std::make_shared<TweenBezier::BridgeList>();
  engine::Tween empty = TweenBezier::DOPropertyBridges(bridges, 1.0f).SetEase(engine::Ease::Linear);
  engine::Engine::Step(0.25);
  EXPECT_TRUE(empty.IsActive()) << "an empty list still runs its time";
  Probe late, grown;
  bool grew = false;
  // A bridge that appends another while the list is walked: the newcomer waits a frame.
  bridges->push_back(std::make_shared<TweenBezier::DynamicPropertyBridge>(
      nullptr,
      [&](float) {
        // The push may reallocate the vector while this very setter runs from it. That works
        // because the walk holds its own shared pointer to the bridge and indexes the list afresh
        // for each entry. The flag limits the growth to one probe.
        if (!grew) bridges->push_back(grown.Bridge([](float p) { return p; }));
        grew = true;
      },
      [](float p) { return p; }));
  bridges->push_back(late.Bridge([](float p) { return 100 * p; }));
  // Progress is now 0.5 and the walk covers two entries: the appending bridge and `late`, which
  // gets 100 * 0.5. `grown` lands at index 2, outside the count taken, and gets its first value at
  // 0.75.
  engine::Engine::Step(0.25);
  EXPECT_FLOAT_EQ(late.value, 50.0f) << "added between updates: joins the next one";
  EXPECT_FLOAT_EQ(grown.value, -1.0f) << "appended during the walk: the size was taken at its start";
  engine::Engine::Step(0.25);
  EXPECT_FLOAT_EQ(late.value, 75.0f);
  EXPECT_FLOAT_EQ(grown.value, 0.75f);
}

TEST_F(TweenBezierTest, EmptyCallbacksAreAccepted) {
  auto bridges = std::make_shared<TweenBezier::BridgeList>();
  // This bridge has no curve and is skipped before its setter matters. The next one has a curve,
  // so its value is computed and passed to Value(float), where the empty setter drops it.
  bridges->push_back(std::make_shared<TweenBezier::DynamicPropertyBridge>(nullptr, nullptr, nullptr));
  bridges->push_back(std::make_shared<TweenBezier::DynamicPropertyBridge>(nullptr, nullptr, [](float p) { return p; }));
  EXPECT_EQ(bridges->front()->Value(), 0.0f);
  LogCapture log;
  engine::Tween tween = TweenBezier::DOPropertyBridges(bridges, 0.5f);
  for (int i = 0; i < 3; ++i) engine::Engine::Step(0.25);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(TweenBezierTest, AThrowingBridgeLogsOnceAndKillsOnlyItsTween) {
  LogCapture log;
  Probe before, after, other;
  int throws = 0;
  // The failing bridge sits between two probes, so the test can tell writes made before the
  // failure from those that never happen after it.
  auto failing = std::make_shared<TweenBezier::BridgeList>();
  failing->push_back(before.Bridge([](float p) { return p; }));
  failing->push_back(std::make_shared<TweenBezier::DynamicPropertyBridge>(
      nullptr, [&](float) { ++throws, throw std::runtime_error("gauge unplugged"); }, [](float p) { return p; }));
  failing->push_back(after.Bridge([](float p) { return p; }));
  engine::Tween bad = TweenBezier::DOPropertyBridges(failing, 1.0f).SetEase(engine::Ease::Linear);
  auto healthy = std::make_shared<TweenBezier::BridgeList>(TweenBezier::BridgeList{other.Bridge([](float p) { return p; })});
  engine::Tween good = TweenBezier::DOPropertyBridges(healthy, 1.0f).SetEase(engine::Ease::Linear);
  // The first step already kills the failing tween, at progress 0.25. The two further steps show
  // that it does not throw or log again, while the healthy tween goes on to 0.75.
  for (int i = 0; i < 3; ++i) engine::Engine::Step(0.25);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(throws, 1);
  EXPECT_FLOAT_EQ(before.value, 0.25f) << "bridges before the failure were written";
  EXPECT_FLOAT_EQ(after.value, -1.0f) << "the walk stops at the failure";
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("gauge unplugged"), std::string::npos) << log.errors[0];
  EXPECT_TRUE(good.IsActive());
  EXPECT_FLOAT_EQ(other.value, 0.75f);
}

class AnchorPathTest : public TweenBezierTest {
 protected:
  void SetUp() override {
    // The base set-up must come first, since it resets the engine in which the badge is then
    // created.
    TweenBezierTest::SetUp();
    m_rect = engine::SceneObject::Create("Badge")->AddComponent<TestRectTransform>();
    // A position off the path of the first test and equal to the start of the curves in the
    // second, so a jump or its absence can be seen.
    m_rect->SetAnchoredPosition({7, 9});
  }
  TestRectTransform* m_rect = nullptr;
};

TEST_F(AnchorPathTest, FollowsTheTwoCurvesAndJumpsToThePathStart) {
  auto x = CubicBezierCurve::Build(0, 30, 60, 90);
  auto y = CubicBezierCurve::Build(-10, 40, 40, -10);
  engine::Tween tween = TweenBezier::DOAnchorPosBezier(*m_rect, x, y, 2.0f).SetEase(engine::Ease::Linear);
  struct Row {
    double dt;
    float progress;
  };
  // The tween lasts 2 s, so each 0.25 s step adds 0.125 to progress. Both axes must match their
  // curves at the same progress, which shows that one clock drives them.
  for (Row row : {Row{0.25, 0.125f}, Row{0.25, 0.25f}, Row{0.25, 0.375f}, Row{0.25, 0.5f}, Row{0.25, 0.625f},
                  Row{0.25, 0.75f}, Row{0.25, 0.875f}, Row{0.25, 1.0f}}) {
    engine::Engine::Step(row.dt);
    EXPECT_FLOAT_EQ(m_rect->AnchoredPosition().x, x.Evaluate(row.progress)) << row.progress;
    EXPECT_FLOAT_EQ(m_rect->AnchoredPosition().y, y.Evaluate(row.progress)) << row.progress;
  }
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(m_rect->AnchoredPosition(), (engine::Vector2{90, -10}));
}

TEST_F(AnchorPathTest, CurvesStartingAtThePositionStartWithoutAJump) {
  // A tiny first step shows where the element stands when the path begins.
  TweenBezier::DOAnchorPosBezier(*m_rect, CubicBezierCurve::Build(7, 7, 20, 20), CubicBezierCurve::Build(9, 9, 9, 9),
                                 1.0f)
      .SetEase(engine::Ease::Linear);
  engine::Engine::Step(0.001);
  // x has a tolerance because its curve has already begun to leave 7, while the y curve is built
  // from 9 alone and stays there.
  EXPECT_NEAR(m_rect->AnchoredPosition().x, 7.0f, 1e-3f);
  EXPECT_FLOAT_EQ(m_rect->AnchoredPosition().y, 9.0f);
  // Otherwise the first tween would go on writing to the same element, and the result would depend
  // on which of the two was updated last.
  engine::TweenManager::Global().KillAll();
  TweenBezier::DOAnchorPosBezier(*m_rect, CubicBezierCurve::Build(50, 50, 50, 50), CubicBezierCurve::Build(0, 0, 0, 0),
                                 1.0f);
  engine::Engine::Step(0.001);
  EXPECT_EQ(m_rect->AnchoredPosition(), (engine::Vector2{50, 0})) << "elsewhere: it leaves for the path start";
}

TEST_F(AnchorPathTest, SettersKeepTheOtherAxis) {
  TweenBezier::SetAnchorPosX(*m_rect, 3);
  EXPECT_EQ(m_rect->AnchoredPosition(), (engine::Vector2{3, 9}));
  TweenBezier::SetAnchorPosY(*m_rect, -4);
  EXPECT_EQ(m_rect->AnchoredPosition(), (engine::Vector2{3, -4}));
}

TEST_F(AnchorPathTest, ADestroyedElementStopsTheTweenWithOneError) {
  LogCapture log;
  // Fetched while the element is alive, because m_rect cannot be used to reach it once it is
  // destroyed.
  engine::SceneObject* badge = m_rect->GetSceneObject();
  engine::Tween tween =
      TweenBezier::DOAnchorPosBezier(*m_rect, CubicBezierCurve::Build(0, 1, 2, 3), CubicBezierCurve::Build(0, 1, 2, 3), 1.0f);
  engine::Engine::Step(0.25);
  ASSERT_TRUE(tween.IsActive());
  engine::DestroyImmediate(badge);
  m_rect = nullptr;
  // The x bridge comes first and throws on finding its reference dead, which ends the walk before
  // the y bridge can fail too. Hence one error and not two, and the second step finds the tween
  // already killed.
  engine::Engine::Step(0.25);
  engine::Engine::Step(0.25);
  EXPECT_FALSE(tween.IsActive());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("destroyed"), std::string::npos) << log.errors[0];
}

TEST(TweenBezierEasingTest, BuildEasingWidensInOrderAndKeepsTheLinearShortcuts) {
  struct Row {
    float x1, y1, x2, y2;
    bool linear;
  };
  // The first row has its first control point on the diagonal, the second row its second point,
  // and the third has both points 0.005 off it; all three must give exactly x. The last row, with
  // y1 0.15 below x1, must stay a real curve.
  for (Row row : {Row{0, 0, 0.58f, 1, true}, Row{0.42f, 0, 1, 1, true}, Row{0.25f, 0.255f, 0.75f, 0.755f, true},
                  Row{0.25f, 0.1f, 0.25f, 1.0f, false}}) {
    const CubicBezierEasing fromFloats = TweenBezier::BuildEasing(row.x1, row.y1, row.x2, row.y2);
    const CubicBezierEasing fromPoints = TweenBezier::BuildEasing(engine::Vector2{row.x1, row.y1}, engine::Vector2{row.x2, row.y2});
    const CubicBezierEasing fromVector = TweenBezier::BuildEasing(engine::Vector4{row.x1, row.y1, row.x2, row.y2});
    // Built from the same floats, so the widened values are identical and the results can be
    // compared exactly.
    const CubicBezierEasing reference(row.x1, row.y1, row.x2, row.y2);
    for (double x : {0.1, 0.3, 0.6, 0.9}) {
      EXPECT_EQ(fromFloats.GetEaseFunction()(x), reference.GetEaseFunction()(x));
      EXPECT_EQ(fromPoints.GetEaseFunction()(x), reference.GetEaseFunction()(x));
      EXPECT_EQ(fromVector.GetEaseFunction()(x), reference.GetEaseFunction()(x));
      // For the last row this also demands that none of the four samples happens to map onto
      // itself.
      EXPECT_EQ(fromFloats.GetEaseFunction()(x) == x, row.linear) << row.x1 << " " << x;
    }
  }
}

}  // namespace
}  // namespace Ondrel::Code
