/*
 * Plays simulated touches on a fake screen and compares the script calls they cause, as text or as
 * parsed camera events, with the expected list. The fixture builds a HUD, a tagged camera and a
 * crate before it fetches the manager. Tests then play a touch as Down, Move and Up while the
 * recorder gathers the calls, and loops over cases clear the recorder first. The order of the
 * calls matters: a tap's click comes before the end event of the same touch.
 */
#include "framework/ui/guide/tap_col_mgr.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/testing/ui_harness.h"
#include "framework/ui/guide/guide_test_util.h"

namespace {

using engine::Vector2;
using engine::testing::UiHarness;
using guide_test::CameraEvent;
using guide_test::CameraEvents;

// A 1280 x 720 screen: the HUD covers the top-left corner, a crate sits in the world at
// (2, 0), 144 px right of the screen's centre (72 px per world unit), 72 px square.
class TapColMgrTest : public ::testing::Test {
 protected:
  static constexpr Vector2 WORLD{400, 200};
  static constexpr Vector2 HUD{100, 650};
  // The crate's centre is at 640 + 2 * 72 = 784, so it spans x 748 to 820 and y 324 to 396.
  static constexpr Vector2 CRATE{784, 360};

  // The world query needs the camera's tag and the crate's collider; the recorder's clickable set
  // decides which objects answer as having a click component.
  TapColMgrTest() {
    ui.AddImage("Hud", {0, 600, 200, 120});
    engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::render::Camera>();
    crate = engine::SceneObject::Create("Crate");
    crate->GetTransform()->SetPosition({2, 0, 0});
    crate->AddComponent<engine::BoxCollider2D>();
    recorder.clickable.insert(crate);
    manager = TapColMgr::Instance();
  }

  std::vector<std::string> Calls() const { return recorder.Texts(); }

  UiHarness ui;
  guide_test::LogLines log;
  ScriptEventRecorder recorder;
  engine::SceneObject* crate = nullptr;
  TapColMgr* manager = nullptr;
};

TEST_F(TapColMgrTest, DirectionLocksOnlyPastTwentyPixelsAndFavoursVerticalAtFortyFive) {
  struct Case {
    Vector2 delta;
    int lock;
  };
  // The lock compares the length of the movement, not one axis: (14.2, 14.2) is about 20.08 long
  // and locks, while (20, 0) is exactly 20 and does not. Past that the longer axis wins by
  // absolute value and a tie goes to vertical, so (-15, 15) gives 2 but (15.01, -15) gives 1.
  const Case cases[] = {
      {{20, 0}, 0},  {{20.01f, 0}, 1},     {{0, -20}, 0},   {{0, 20.01f}, 2},     {{-30, 10}, 1},
      {{10, -30}, 2}, {{14.2f, 14.2f}, 2}, {{-15, 15}, 2}, {{15.01f, -15}, 1},
  };
  for (const Case& c : cases) {
    recorder.calls.clear();
    ui.Down(0, WORLD);
    ui.Move(0, WORLD + c.delta);
    ui.Up(0, WORLD + c.delta);
    const std::vector<CameraEvent> events = CameraEvents(recorder);
    ASSERT_EQ(events.size(), 2u) << c.delta.x << ", " << c.delta.y;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(events[i].lock, c.lock) << c.delta.x << ", " << c.delta.y;
      EXPECT_EQ(events[i].phase, i == 0 ? TapColMgr::CAMERA_MOVE : TapColMgr::CAMERA_END);
      // Points pass through input pixels and back, which may move them by a float's last bit.
      EXPECT_NEAR(events[i].diff.x, c.delta.x, 1e-3f);
      EXPECT_NEAR(events[i].diff.y, c.delta.y, 1e-3f);
    }
    // The end event above still carried the lock, so it has to be cleared after sending, not
    // before.
    EXPECT_EQ(manager->moveLock, 0);
  }
}

TEST_F(TapColMgrTest, ALockHoldsForTheRestOfTheTouchAndEndsWithTheWholeMovement) {
  ui.Down(0, WORLD);
  ui.Move(0, WORLD + Vector2{30, 0});
  ui.Move(0, WORLD + Vector2{30, 100});
  // The movement is mostly vertical by now, 160 against 5, yet the lock stays at 1 as the first
  // move of 30 pixels set it.
  ui.Move(0, WORLD + Vector2{-5, 160});
  ui.Up(0, WORLD + Vector2{-5, 160});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CallSetCameraEvent(1, (30, 0), 1)", "CallSetCameraEvent(1, (30, 100), 1)",
                                               "CallSetCameraEvent(1, (-5, 160), 1)", "CallSetCameraEvent(1, (-5, 160), 3)"}));
  EXPECT_EQ(manager->endPos, manager->startPos);
}

TEST_F(TapColMgrTest, ATouchThatBeginsOnUiNeverDrivesTheCameraEvenOnceItLeavesTheUi) {
  ui.Down(0, HUD);
  // At (100, 450) the finger is below the HUD's lower edge at 600, so it is where the touch began,
  // not where it is, that keeps the camera still.
  ui.Move(0, HUD + Vector2{0, -200});
  ui.Move(0, WORLD);
  ui.Up(0, WORLD);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(manager->startPos, WORLD);
}

TEST_F(TapColMgrTest, PassingOverUiOrACollidersRestartsTheDragFromThere) {
  ui.Down(0, WORLD);
  ui.Move(0, WORLD + Vector2{50, 0});
  ui.Move(0, HUD);                          // over the HUD: restart, nothing sent
  // A restart moves the origin but keeps the lock: (50, -150) is counted from the HUD point and is
  // mostly vertical, yet goes out with lock 1. The same holds for (0, -100) from the crate.
  ui.Move(0, HUD + Vector2{50, -150});
  ui.Move(0, CRATE);                        // over the crate: restart again
  ui.Move(0, CRATE + Vector2{0, -100});
  ui.Up(0, CRATE + Vector2{0, -100});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CallSetCameraEvent(1, (50, 0), 1)", "CallSetCameraEvent(1, (50, -150), 1)",
                                               "CallSetCameraEvent(1, (0, -100), 1)", "CallSetCameraEvent(1, (0, -100), 3)"}));
}

TEST_F(TapColMgrTest, ATouchEndingOnTheCrateTapsItAndOneThatLeftItDoesNot) {
  struct Case {
    const char* name;
    std::vector<Vector2> path;  // down, moves, up at the last
    bool taps;
  };
  // With the crate's edges at 820 and 396, (804, 380) is still inside and (884, 360) is outside. A
  // move over the crate sends no camera event, so the click is the first call of a tap even when
  // the finger came from elsewhere.
  const Case cases[] = {
      {"still on the crate", {CRATE}, true},
      {"moved inside the crate", {CRATE, CRATE + Vector2{20, 20}}, true},
      {"moved off the crate", {CRATE, CRATE + Vector2{100, 0}}, false},
      {"moved onto the crate", {WORLD, CRATE}, true},
      {"off the crate", {WORLD}, false},
  };
  for (const Case& c : cases) {
    recorder.calls.clear();
    log.lines.clear();
    ui.Down(0, c.path.front());
    for (size_t i = 1; i < c.path.size(); ++i) ui.Move(0, c.path[i]);
    ui.Up(0, c.path.back());
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty()) << c.name;
    EXPECT_EQ(calls.front() == "CallClickEvent(Crate)", c.taps) << c.name;
    EXPECT_EQ(log.Count("Target Position: (2.00, 0.00, 0.00)"), c.taps ? 1 : 0) << c.name;
    EXPECT_EQ(CameraEvents(recorder).back().phase, TapColMgr::CAMERA_END) << c.name;
    EXPECT_FALSE(manager->hit) << c.name;
  }
}

TEST_F(TapColMgrTest, ACrateUnderTheHudIsNeverTapped) {
  engine::SceneObject* hidden = engine::SceneObject::Create("Hidden");
  // The position maps to 640 - 540 = 100 and 360 + 288 = 648, so the HUD point lies 2 pixels above
  // this object's centre.
  hidden->GetTransform()->SetPosition({-7.5f, 4, 0});  // under the HUD's (100, 650)
  hidden->AddComponent<engine::BoxCollider2D>();
  recorder.clickable.insert(hidden);
  ui.Tap(HUD);
  ui.Down(0, WORLD);
  ui.Move(0, HUD);
  ui.Up(0, HUD);
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(manager->hit);
}

TEST_F(TapColMgrTest, ATapOnAnObjectWithoutAClickComponentOnlyEndsTheTouch) {
  recorder.clickable.clear();
  ui.Tap(CRATE);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CallSetCameraEvent(0, (0, 0), 3)"}));
}

TEST_F(TapColMgrTest, AnEndOverUiSendsNoEndAndKeepsTheLockUntilTheNextBegin) {
  ui.Down(0, WORLD);
  ui.Move(0, WORLD + Vector2{0, 40});
  ui.Up(0, HUD);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CallSetCameraEvent(2, (0, 40), 1)"}));
  EXPECT_EQ(manager->moveLock, 2);

  recorder.calls.clear();
  ui.Down(0, WORLD);
  EXPECT_EQ(manager->moveLock, 0);
  // Five pixels are too few to lock, so a 2 in these events would be left over from the touch
  // before.
  ui.Move(0, WORLD + Vector2{5, 0});
  ui.Up(0, WORLD + Vector2{5, 0});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CallSetCameraEvent(0, (5, 0), 1)", "CallSetCameraEvent(0, (5, 0), 3)"}));
}

TEST_F(TapColMgrTest, TwoFingersAreIgnoredAndASecondFingerLeftAloneIsNotTakenForTheFirst) {
  ui.TwoFingerDown(WORLD, CRATE);
  ui.Move(0, WORLD + Vector2{100, 0});
  ui.TwoFingerUp(WORLD + Vector2{100, 0}, CRATE);
  EXPECT_TRUE(Calls().empty());

  ui.Down(0, WORLD);
  ui.Down(1, CRATE);                  // two touches: nothing
  // With two touches listed the frame is skipped, so the end of finger 0 sends nothing although
  // that finger was followed from its begin.
  ui.Up(0, WORLD);                    // still two listed in this frame
  ui.Move(1, CRATE + Vector2{0, 80}); // finger 1 alone now, but it never began alone
  ui.Up(1, CRATE + Vector2{0, 80});
  EXPECT_TRUE(Calls().empty());
}

TEST_F(TapColMgrTest, ACancelledTouchForgetsItsCrateAndItsStart) {
  ui.Down(0, CRATE);
  ASSERT_TRUE(manager->hit);
  ui.Cancel(0);
  EXPECT_FALSE(manager->hit);
  EXPECT_EQ(manager->startPos, Vector2{});
  ui.Move(0, WORLD);  // a stray move of the cancelled finger is not a touch
  EXPECT_TRUE(Calls().empty());

  ui.Down(0, WORLD);
  ui.Up(0, WORLD);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CallSetCameraEvent(0, (0, 0), 3)"}));
}

TEST_F(TapColMgrTest, AHeldTouchSaysSoOnEveryStillFrame) {
  ui.Down(0, WORLD);
  // The begin and end frames log nothing, so three still frames give three lines.
  ui.Step(3);
  ui.Up(0, WORLD);
  EXPECT_EQ(log.Count("长按"), 3);
}

TEST_F(TapColMgrTest, UiRaycastersAreFoundAgainAfterTheirObjectsAreReplaced) {
  EXPECT_TRUE(manager->IsClickUI(HUD));
  engine::DestroyImmediate(engine::SceneObject::Find("Canvas"));
  // This call also uses up the frame's search for the dialogue canvas, which is why the one added
  // below is not seen until the next step.
  EXPECT_FALSE(manager->IsClickUI(HUD));

  // A new main canvas and the dialogue system's canvas, as a new scene brings them.
  auto addCanvas = [](const std::string& name, engine::Transform* parent) {
    engine::SceneObject* object = engine::SceneObject::Create(name, parent);
    object->AddComponent<engine::ui::RectTransform>();
    object->AddComponent<engine::ui::Canvas>();
    object->AddComponent<engine::ui::GraphicRaycaster>();
    return object->GetComponent<engine::ui::RectTransform>();
  };
  ui.AddImage("Panel", {0, 0, 100, 100}, addCanvas("Canvas", nullptr));
  engine::SceneObject* dialogue = engine::SceneObject::Create("Dialogue Manager(Clone)");
  ui.AddImage("Panel", {1000, 0, 100, 100}, addCanvas("Canvas", dialogue->GetTransform()));
  EXPECT_FALSE(manager->IsClickUI({1050, 50})) << "the dialogue is looked for once a frame";
  ui.Step();

  EXPECT_TRUE(manager->IsClickUI({50, 50}));
  EXPECT_TRUE(manager->IsClickUI({1050, 50}));
  EXPECT_FALSE(manager->IsClickUI(HUD));
  EXPECT_FALSE(manager->IsClickUI(WORLD));
}

TEST_F(TapColMgrTest, AScriptThatDestroysTheManagerAndTheCrateInsideTheTapChangesNothingHere) {
  // The script runs inside the manager's own frame update, and the end event must still go out
  // after the object that sends it is gone.
  recorder.onCall = [&](const ScriptEventRecorder::Call& call) {
    if (call.eventName != "CallClickEvent") return;
    engine::DestroyImmediate(crate);
    engine::DestroyImmediate(manager->GetSceneObject());
  };
  ui.Tap(CRATE);
  // The click's argument reads null now: the script destroyed the crate inside the call.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CallClickEvent(null)", "CallSetCameraEvent(0, (0, 0), 3)"}));
  ui.Drag(WORLD, WORLD + Vector2{50, 0}, 2);  // no manager left: nothing more
  EXPECT_EQ(Calls().size(), 2u);

  recorder.onCall = [](const ScriptEventRecorder::Call&) { throw std::runtime_error("script failed"); };
  manager = TapColMgr::Instance();
  ui.Drag(WORLD, WORLD + Vector2{50, 0}, 1);
  // The recorder was not cleared: one end event from the tap plus a move and an end from this drag
  // make three.
  EXPECT_EQ(CameraEvents(recorder).size(), 3u);  // each failing call is logged and the touch goes on
  EXPECT_EQ(manager->moveLock, 0);
}

}  // namespace
