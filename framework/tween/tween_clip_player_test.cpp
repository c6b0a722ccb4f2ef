/*
 * Checks clip playback from the outside: clips are built as JSON in the stored form, played on a
 * small object tree, and the engine is advanced by hand in quarter-second steps, after which the
 * objects' members are read back. The fixture gives playback tests a fresh tree whose starting
 * values differ from the clip's, so absolute and relative playback can be told apart. Other tests
 * stop at the bridges, the links between one curve and one member, to see which curves are
 * accepted. The last ones cover the reflection bridge on its own and the table of property names.
 */
#include "framework/tween/tween_clip_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/tween/reflection_bridge.h"
#include "framework/tween/tween_log_capture.h"
#include "framework/tween/tween_test_kinds.h"

namespace Ondrel::Code {
namespace {

using nlohmann::json;
using test::LogCapture;
using test::TestCanvasGroup;
using test::TestGauge;
using test::TestGraphic;
using test::TestRectTransform;

// A straight line from (0, from) to (1, to) in the stored curve form.
json Line(float from, float to) {
  // The keys are exactly one second apart, so the slope is the plain difference. Line(2, 12) has
  // slope 10 and reads 4.5 at 0.25. Moving the end key away from 1 would need a division by the
  // time span.
  const float slope = to - from;
  return {{"keys",
           {{{"time", 0}, {"value", from}, {"inTangent", slope}, {"outTangent", slope}},
            {{"time", 1}, {"value", to}, {"inTangent", slope}, {"outTangent", slope}}}}};
}

json Curve(std::string path, std::string type, std::string property, json curve) {
  // The name is copied here before it is moved into m_PropertyName below. Braced initializers are
  // evaluated left to right, so swapping the two entries would leave m_Name with a moved-from
  // string.
  return {{"m_Name", property},
          {"m_Path", std::move(path)},
          {"m_TypeAssemblyQualifiedName", std::move(type)},
          {"m_PropertyName", std::move(property)},
          {"m_Curve", std::move(curve)}};
}

// A clip that fails to parse is reported as a test failure and replaced by an empty one, so the
// caller carries on without dereferencing an error. ASSERT_TRUE cannot be used, as it needs a
// function returning void. The default duration of 1 matches the key times that Line produces.
TweenClip Clip(json curves, float duration = 1.0f) {
  auto clip = TweenClip::FromJson({{"m_ClipGuid", "c0ffee"}, {"m_Duration", duration}, {"m_FrameRate", 30}, {"m_Curves", curves}});
  EXPECT_TRUE(clip.Ok()) << clip.Error();
  return clip.Ok() ? *clip : TweenClip{};
}

// Root (rect) / Panel (rect, graphic, canvas group) / Icon (transform, gauge), as recorded.
class TweenClipPlayerTest : public ::testing::Test {
 protected:
  // Parents come before children, because each child is created under its parent's transform. The
  // tween manager is global, so tweens from earlier work are killed before it is set up again.
  void SetUp() override {
    engine::Engine::Reset();
    engine::TweenManager::Global().KillAll();
    engine::TweenManager::Global().Init();
    test::UseTestKinds();
    engine::SceneObject* root = engine::SceneObject::Create("Root");
    m_root = root->AddComponent<TestRectTransform>();
    engine::SceneObject* panel = engine::SceneObject::Create("Panel", m_root);
    m_panel = panel->AddComponent<TestRectTransform>();
    m_graphic = panel->AddComponent<TestGraphic>();
    m_group = panel->AddComponent<TestCanvasGroup>();
    m_icon = engine::SceneObject::Create("Icon", m_panel);
    m_gauge = m_icon->AddComponent<TestGauge>();
    // Both positions differ from where the recorded curves start (10 against 0, 5 against 2). With
    // equal values, absolute and relative playback would give the same numbers.
    m_panel->SetAnchoredPosition({10, 10});
    m_icon->GetTransform()->SetLocalPosition({5, 0, 0});
  }
  // Tweens still running at the end of a test are killed before the objects they animate go away
  // with the engine reset.
  void TearDown() override {
    engine::TweenManager::Global().KillAll();
    engine::Engine::Reset();
  }

  // The recorded clip: positions, scale, colour, alpha and size over one second.
  static TweenClip Recorded() {
    // Paths are relative to the root and leave out its name. The order counts: both Panel position
    // curves come before the first Icon curve, which the destroyed-target test relies on when it
    // expects the panel to have moved before the failure.
    return Clip({Curve("Panel", "test.RectTransform", "m_AnchoredPosition.x", Line(0, 100)),
                 Curve("Panel", "test.RectTransform", "m_AnchoredPosition.y", Line(0, -40)),
                 Curve("Panel/Icon", "engine.Transform", "m_LocalPosition.x", Line(2, 12)),
                 Curve("Panel/Icon", "engine.Transform", "m_LocalScale.x", Line(1, 3)),
                 Curve("Panel", "test.Graphic", "m_Color.a", Line(1, 0)),
                 Curve("Panel", "test.CanvasGroup", "m_Alpha", Line(0, 1)),
                 Curve("", "test.RectTransform", "m_SizeDelta.x", Line(100, 200))});
  }

  // Plain pointers into the scene built by SetUp, valid until the engine is reset. m_gauge sits on
  // the Icon object, so destroying the icon ends the life of both.
  TestRectTransform* m_root = nullptr;
  TestRectTransform* m_panel = nullptr;
  TestGraphic* m_graphic = nullptr;
  TestCanvasGroup* m_group = nullptr;
  engine::SceneObject* m_icon = nullptr;
  TestGauge* m_gauge = nullptr;
};

TEST_F(TweenClipPlayerTest, AbsolutePlaybackTakesTheRecordedValuesFrameByFrame) {
  TweenClip clip = Recorded();
  bool completed = false;
  engine::Tween tween = TweenClipPlayer::DoAnimationClipAbsolute(*m_root, clip).OnComplete([&] { completed = true; });
  EXPECT_EQ(m_panel->AnchoredPosition(), (engine::Vector2{10, 10})) << "nothing is written before the first update";
  // 0.25 has an exact binary form, so four steps add up to exactly 1 and the clip ends on the
  // fourth. At the first step the panel is at (25, -10), the icon at x 4.5 with scale 1.5, and the
  // graphic's alpha is 0.75.
  for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
    engine::Engine::Step(0.25);
    SCOPED_TRACE(t);
    EXPECT_NEAR(m_panel->AnchoredPosition().x, 100 * t, 1e-4f);
    EXPECT_NEAR(m_panel->AnchoredPosition().y, -40 * t, 1e-4f);
    EXPECT_NEAR(m_icon->GetTransform()->LocalPosition().x, 2 + 10 * t, 1e-4f);
    EXPECT_NEAR(m_icon->GetTransform()->LocalScale().x, 1 + 2 * t, 1e-4f);
    EXPECT_EQ(m_icon->GetTransform()->LocalScale().y, 1.0f) << "one component written, the others kept";
    EXPECT_NEAR(m_graphic->GetColor().a, 1 - t, 1e-4f);
    EXPECT_EQ(m_graphic->GetColor().r, 1.0f);
    EXPECT_NEAR(m_group->Alpha(), t, 1e-4f);
    EXPECT_NEAR(m_root->SizeDelta().x, 100 + 100 * t, 1e-3f) << "an empty path animates the root";
  }
  EXPECT_TRUE(completed);
  EXPECT_FALSE(tween.IsActive());
}

// Positions get the value they had before playback plus the curve's change since the reference
// time, here 0. For the icon at 0.25 that is 5 + (4.5 - 2) = 7.5, so the recorded start of 2 drops
// out. Scale and alpha take the curve's value as it is.
TEST_F(TweenClipPlayerTest, RelativePlaybackOffsetsOnlyPositions) {
  TweenClip clip = Recorded();
  TweenClipPlayer::DoAnimationClipRelative(*m_root, clip, 0.0f);
  for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
    engine::Engine::Step(0.25);
    SCOPED_TRACE(t);
    EXPECT_NEAR(m_panel->AnchoredPosition().x, 10 + 100 * t, 1e-4f) << "current position plus the recorded change";
    EXPECT_NEAR(m_panel->AnchoredPosition().y, 10 - 40 * t, 1e-4f);
    EXPECT_NEAR(m_icon->GetTransform()->LocalPosition().x, 5 + 10 * t, 1e-4f);
    EXPECT_NEAR(m_icon->GetTransform()->LocalScale().x, 1 + 2 * t, 1e-4f) << "scale stays absolute";
    EXPECT_NEAR(m_group->Alpha(), t, 1e-4f) << "alpha stays absolute";
  }
}

TEST_F(TweenClipPlayerTest, RelativeReferenceTimeLinesTheClipUpWithTheCurrentPosition) {
  TweenClip clip = Clip({Curve("Panel", "test.RectTransform", "m_AnchoredPosition.x", Line(0, 100))});
  auto bridges = TweenClipPlayer::GetPropertyBridges(clip, *m_root);
  // The final check expects x to be 10, which is also the untouched value. Without this count, a
  // curve that was silently dropped would pass the test.
  ASSERT_EQ(bridges.size(), 1u);
  // The curve reads 50 at the reference time of 0.5, so x is 10 + (curve - 50). Playback therefore
  // runs through about -15 at 0.25 and meets the original 10 at 0.5.
  TweenClipPlayer::DoAnimationClipRelative(*m_root, clip, 0.5f);
  engine::Engine::Step(0.25);
  engine::Engine::Step(0.25);
  EXPECT_NEAR(m_panel->AnchoredPosition().x, 10.0f, 1e-4f) << "at refTime the element is where it was";
}

TEST_F(TweenClipPlayerTest, CurvesThatDoNotFitAreLeftOut) {
  struct Row {
    const char* what;
    std::string path, type, property;
    size_t bridges;
  };
  // A curve needs three things to get a bridge: an object at its path, a known type that this
  // object carries, and a property that fits that type. Rows with 0 break one of these.
  // Inheritance counts, which is why a rect accepts m_LocalScale.z while a plain transform refuses
  // m_AnchoredPosition.x.
  const Row rows[] = {
      {"a usable curve", "Panel/Icon", "engine.Transform", "m_LocalPosition.x", 1},
      {"names are case-sensitive", "Panel/Icon", "engine.Transform", "m_localPosition.x", 0},
      {"a name outside the table", "Panel/Icon", "engine.Transform", "m_LocalPosition.w", 0},
      {"the empty name", "Panel/Icon", "engine.Transform", "", 0},
      {"a missing object", "Panel/Missing", "engine.Transform", "m_LocalPosition.x", 0},
      {"no type", "Panel/Icon", "", "m_LocalPosition.x", 0},
      {"an unknown type", "Panel/Icon", "test.Nope", "m_LocalPosition.x", 0},
      {"a missing component", "Panel/Icon", "test.Graphic", "m_Color.r", 0},
      {"a plain transform is no rect", "Panel/Icon", "engine.Transform", "m_AnchoredPosition.x", 0},
      {"a graphic is no transform", "Panel", "test.Graphic", "m_LocalPosition.x", 0},
      {"a scene object has no enabled flag", "Panel", "engine.SceneObject", "m_Enabled", 0},
      {"a rect is a transform", "Panel", "test.RectTransform", "m_LocalScale.z", 1},
      {"a behaviour's enabled flag", "Panel/Icon", "test.Gauge", "m_Enabled", 1},
  };
  for (const Row& row : rows) {
    // One curve per clip, so the number of bridges is 0 or 1 and tells directly whether that row
    // was accepted.
    TweenClip clip = Clip({Curve(row.path, row.type, row.property, Line(0, 1))});
    EXPECT_EQ(TweenClipPlayer::GetPropertyBridges(clip, *m_root).size(), row.bridges) << row.what;
  }
}

// The length comes from the clip's duration and not from its bridges. With none at all the tween
// is still active at 0.75 and ends at 1.0, so code waiting for completion keeps its timing.
TEST_F(TweenClipPlayerTest, AClipWithNoUsableCurveStillRunsItsDuration) {
  TweenClip clip = Clip({Curve("Nowhere", "engine.Transform", "m_LocalPosition.x", Line(0, 1))}, 1.0f);
  engine::Tween tween = TweenClipPlayer::DoAnimationClipAbsolute(*m_root, clip);
  for (int i = 0; i < 3; ++i) engine::Engine::Step(0.25);
  EXPECT_TRUE(tween.IsActive());
  engine::Engine::Step(0.25);
  EXPECT_FALSE(tween.IsActive());
}

// Dividing elapsed time by a duration of 0 would give NaN or infinity. The exact value 2 shows
// that the curve was read at time 0 instead, even though the step of 0.25 goes past the end.
TEST_F(TweenClipPlayerTest, AZeroDurationClipCompletesOnItsFirstUpdateWithFiniteValues) {
  TweenClip clip = Clip({Curve("Panel/Icon", "engine.Transform", "m_LocalPosition.x", Line(2, 12))}, 0.0f);
  bool completed = false;
  engine::Tween tween = TweenClipPlayer::DoAnimationClipAbsolute(*m_root, clip).OnComplete([&] { completed = true; });
  engine::Engine::Step(0.25);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(m_icon->GetTransform()->LocalPosition().x, 2.0f) << "the clip's value at time 0";
}

TEST_F(TweenClipPlayerTest, ResetWritesTheStartAtOnce) {
  TweenClip clip = Clip({Curve("Panel/Icon", "engine.Transform", "m_LocalPosition.x", Line(2, 12))});
  // The last argument asks for the starting values to be written during the call. No engine step
  // follows, so the 2 read below can only come from that write.
  TweenClipPlayer::Internal_DoAnimationClip(TweenClipPlayer::GetPropertyBridges(clip, *m_root), 1.0f, true);
  EXPECT_EQ(m_icon->GetTransform()->LocalPosition().x, 2.0f);
}

TEST_F(TweenClipPlayerTest, RotationCurvesShareOneBufferAndWriteTheWorldRotation) {
  // The root is turned first so that local and world angles differ for the icon. The order
  // matters: turning the root after the icon would carry the icon's world angles along with it.
  m_root->SetEulerAngles({0, 0, 30});
  m_icon->GetTransform()->SetEulerAngles({10, 20, 0});
  // Only z has a curve, so x and y must be filled from the icon's rotation at set-up, or they
  // would fall to 0 when the whole rotation is written.
  TweenClip onlyZ = Clip({Curve("Panel/Icon", "engine.Transform", "localEulerAnglesRaw.z", Line(0, 90))});
  TweenClipPlayer::DoAnimationClipAbsolute(*m_root, onlyZ);
  for (int i = 0; i < 4; ++i) engine::Engine::Step(0.25);
  engine::Vector3 world = m_icon->GetTransform()->EulerAngles();
  EXPECT_NEAR(world.x, 10, 1e-3f) << "x and y as they were at set-up";
  EXPECT_NEAR(world.y, 20, 1e-3f);
  EXPECT_NEAR(world.z, 90, 1e-3f) << "world angle, the parent's 30 degrees not added";

  TweenClip all = Clip({Curve("Panel/Icon", "engine.Transform", "localEulerAnglesRaw.x", Line(0, 40)),
                        Curve("Panel/Icon", "engine.Transform", "localEulerAnglesRaw.y", Line(0, 50)),
                        Curve("Panel/Icon", "engine.Transform", "localEulerAnglesRaw.z", Line(0, 60))});
  auto bridges = TweenClipPlayer::GetPropertyBridges(all, *m_root);
  ASSERT_EQ(bridges.size(), 3u);
  // The cast is to a reference, so a bridge of another type throws std::bad_cast and fails the
  // test instead of yielding a null pointer.
  auto buffer = [](const std::shared_ptr<PropertyBridge>& b) { return dynamic_cast<LocalEulerAngle&>(*b).ShareBuffer; };
  // Each bridge supplies one axis of a rotation that is written as a whole. The common buffer lets
  // the three axes add up to one result instead of overwriting each other with stale values.
  EXPECT_EQ(buffer(bridges[0]), buffer(bridges[1]));
  EXPECT_EQ(buffer(bridges[1]), buffer(bridges[2]));
  // This set-up comes before the first set of bridges is played, so the angles checked at the end
  // also show that it did not disturb them.
  auto again = TweenClipPlayer::GetPropertyBridges(all, *m_root);
  EXPECT_NE(buffer(again[0]), buffer(bridges[0])) << "a second set-up gets its own buffer";
  TweenClipPlayer::Internal_DoAnimationClip(bridges, 1.0f, false);
  for (int i = 0; i < 4; ++i) engine::Engine::Step(0.25);
  world = m_icon->GetTransform()->EulerAngles();
  EXPECT_NEAR(world.x, 40, 1e-3f);
  EXPECT_NEAR(world.y, 50, 1e-3f);
  EXPECT_NEAR(world.z, 60, 1e-3f);
}

TEST_F(TweenClipPlayerTest, AnEarlierClipKeepsPlayingAfterALaterSetUpClearsTheBuffers) {
  TweenClip z = Clip({Curve("Panel/Icon", "engine.Transform", "localEulerAnglesRaw.z", Line(0, 80))});
  TweenClipPlayer::DoAnimationClipAbsolute(*m_root, z);
  engine::Engine::Step(0.25);
  // The returned bridges are thrown away, as only the clearing matters. The playing clip must hold
  // on to its own buffer: z is 20 after the first step and has to reach 40 after the second.
  TweenClipPlayer::GetPropertyBridges(z, *m_root);  // clears the default provider
  engine::Engine::Step(0.25);
  EXPECT_NEAR(m_icon->GetTransform()->EulerAngles().z, 40, 1e-3f);
}

TEST_F(TweenClipPlayerTest, FlagsSwitchOnForAnyValueNotNearlyZero) {
  // Starting inactive means that the curve has to change the flag, and that the path lookup must
  // find an inactive object as well.
  m_icon->SetActive(false);
  TweenClip clip = Clip({Curve("Panel/Icon", "engine.SceneObject", "m_IsActive", Line(0, 1)),
                         Curve("Panel/Icon", "test.Gauge", "m_Enabled", Line(1, 0))});
  TweenClipPlayer::DoAnimationClipAbsolute(*m_root, clip);
  // The two curves now read 0.25 and 0.75, both far enough from zero to count as on. Only at 1.0
  // does the second reach 0 and switch the gauge off.
  engine::Engine::Step(0.25);
  EXPECT_TRUE(m_icon->ActiveSelf()) << "0.25 switches it on";
  EXPECT_TRUE(m_gauge->Enabled());
  for (int i = 0; i < 3; ++i) engine::Engine::Step(0.25);
  EXPECT_TRUE(m_icon->ActiveSelf());
  EXPECT_FALSE(m_gauge->Enabled()) << "exactly 0 switches it off";

  struct Row {
    float value;
    bool zero;
  };
  // The limit lies between the smallest float above zero, which 1e-45f rounds to, and 1e-30f.
  // Negative zero counts as zero, and -1 counts as on, so the sign plays no part.
  for (Row row : {Row{0.0f, true}, Row{-0.0f, true}, Row{1e-45f, true}, Row{1e-30f, false}, Row{0.5f, false},
                  Row{-1.0f, false}})
    EXPECT_EQ(IsApproximatelyZero(row.value), row.zero) << row.value;
}

TEST_F(TweenClipPlayerTest, ATargetDestroyedDuringPlaybackStopsTheClipWithOneError) {
  LogCapture log;
  TweenClip clip = Recorded();
  engine::Tween tween = TweenClipPlayer::DoAnimationClipAbsolute(*m_root, clip);
  engine::Engine::Step(0.25);
  // All curves have been written once at 0.25. On the next step the two panel positions are
  // written, then the icon's curve fails and the tween ends.
  engine::DestroyImmediate(m_icon);
  m_icon = nullptr;
  engine::Engine::Step(0.25);
  // A further step shows that the failed clip neither logs again nor writes again: the panel stays
  // at 50 instead of moving on to 75.
  engine::Engine::Step(0.25);
  EXPECT_FALSE(tween.IsActive());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("m_LocalPosition.x"), std::string::npos) << log.errors[0];
  EXPECT_NEAR(m_panel->AnchoredPosition().x, 50.0f, 1e-4f) << "bridges before the failed one were written";
}

TEST_F(TweenClipPlayerTest, ReflectionBridgeReachesFloatMembersOnly) {
  struct Row {
    const char* name;
    bool legal;
    const char* error;  // part of the one logged error, or null
  };
  // A stored name need not match the registered one: m_fill and fill both reach the property
  // registered as Fill. The int and the string are refused for their type, and Gauge because it
  // has no setter although it is a float.
  const Row rows[] = {
      {"level", true, nullptr},
      {"precise", true, nullptr},
      {"m_fill", true, nullptr},
      {"fill", true, nullptr},
      {"count", false, "Bridge Legal Check Failed with exception test.Gauge.count is Int32, not a float"},
      {"label", false, "Bridge Legal Check Failed with exception test.Gauge.label is"},
      {"missing", false, "Bridge Legal Check Failed with exception Unable to get Value for missing"},
      {"Gauge", false, "Bridge Legal Check Failed with exception"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Created anew for each row, so the error count belongs to that row alone.
    LogCapture log;
    m_gauge->count = 3;
    ReflectionBridge bridge(row.name);
    bridge.Init(TweenClipCurve{}, m_gauge);
    EXPECT_EQ(bridge.IsLegal(), row.legal);
    EXPECT_EQ(m_gauge->count, 3) << "an int is never written as a float";
    if (row.error) {
      ASSERT_EQ(log.errors.size(), 1u);
      // Searching backwards from position 0 can only match at the very start, so this tests for a
      // prefix.
      EXPECT_EQ(log.errors[0].rfind(row.error, 0), 0u) << log.errors[0];
    } else {
      EXPECT_TRUE(log.errors.empty());
      // 2.5 is exact in both float and double, so the value can be compared for equality after
      // passing through either type.
      bridge.Value(2.5f);
      EXPECT_EQ(bridge.Value(), 2.5f);
    }
  }
  EXPECT_EQ(m_gauge->level, 2.5f);
  EXPECT_EQ(m_gauge->precise, 2.5);
  EXPECT_EQ(m_gauge->Fill(), 2.5f);

  LogCapture log;
  ReflectionBridge onObject("level");
  // A scene object is given in place of a component. This fails under a different message from the
  // legal check above, and still leaves the bridge marked as not legal.
  onObject.Init(TweenClipCurve{}, m_icon);
  EXPECT_FALSE(onObject.IsLegal());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].rfind("Init Failed With Exception ", 0), 0u) << log.errors[0];
}

// Pins the size and order of the table, so adding or moving an entry means updating the numbers
// here. An unknown name gives null, while the empty name finds the entry Other; the curve table
// above shows that this entry still gets no bridge.
TEST(PropertyNameTest, TableOrderLookupAndEquality) {
  auto all = PropertyName::GetAll();
  ASSERT_EQ(all.size(), 27u);
  EXPECT_EQ(all.front(), &PropertyName::AnchoredPositionX);
  EXPECT_EQ(all[5]->Name, "localEulerAnglesRaw.x");
  EXPECT_EQ(all.back(), &PropertyName::Other);
  EXPECT_EQ(PropertyName::Find("m_IsActive"), &PropertyName::SceneObjectActive);
  EXPECT_EQ(PropertyName::Find("m_isActive"), nullptr);
  EXPECT_EQ(PropertyName::Find(""), &PropertyName::Other);
  EXPECT_TRUE(PropertyName::Alpha == PropertyName::Alpha);
  EXPECT_FALSE(PropertyName::Alpha == PropertyName::ColorA);
  EXPECT_EQ(PropertyName::Other.GetHashCode(), 0u);
  EXPECT_EQ(PropertyName::Alpha.GetHashCode(), std::hash<std::string>{}("m_Alpha"));
}

}  // namespace
}  // namespace Ondrel::Code
