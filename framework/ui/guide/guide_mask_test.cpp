/*
 * Drives the guide masks on a simulated 1280 x 720 canvas and checks what the material holds,
 * which object a tap reaches and what is logged. GuideMaskTest builds the scene shared by most
 * cases; each case then adds either GuideMaskBhv with EventPermeate or CircleShaderController with
 * EventPenetrate to the same mask. Frames advance through ui.Step, so the shrink is observed
 * between steps. The last two cases build scenes of their own, one for EventPenetrate's filters
 * and one for a guide copied from a template.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/object_template.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/rasterizer.h"
#include "engine/testing/ui_harness.h"
#include "framework/ui/guide/circle_shader_controller.h"
#include "framework/ui/guide/event_permeate.h"
#include "framework/ui/guide/global_objs.h"
#include "framework/ui/guide/guide_mask_bhv.h"
#include "framework/ui/guide/guide_types.h"
#include "framework/ui/guide/guide_test_util.h"

namespace {

using engine::Vector2;
using engine::Vector4;
using engine::testing::UiHarness;

// A 1280 x 720 canvas (canvas-local origin at its centre) with two buttons under a full-screen
// dimming mask: the target at (900, 500) 100 x 60, whose centre is (310, 170) canvas-local,
// and another button far from it.
class GuideMaskTest : public ::testing::Test {
 protected:
  // The mask is added after the buttons and covers the whole canvas, so a tap meets it first.
  // GlobalObjs::s_canvas is static and some cases clear or replace it, so each case has to set it
  // again here.
  GuideMaskTest() {
    target = &ui.AddButton("Target", {900, 500, 100, 60});
    other = &ui.AddButton("Other", {100, 100, 100, 60});
    target->onClick.AddListener([this] { ++targetClicks; });
    other->onClick.AddListener([this] { ++otherClicks; });
    mask = &ui.AddImage("Mask", {0, 0, 1280, 720}, nullptr, engine::Color{0, 0, 0, 0.7f});
    // Each case gets a new material, so no radius or centre is carried over from another case.
    mask->material = std::make_shared<engine::Material>("GuideMask.mat", engine::render::GUIDE_MASK_SHADER);
    GlobalObjs::s_canvas = &ui.GetCanvas();
  }

  // EventPermeate goes on first, so DoGuide finds it beside the mask. The case itself must call
  // DoGuide.
  GuideMaskBhv& AddGuide() {
    mask->GetSceneObject()->AddComponent<EventPermeate>();
    return *mask->GetSceneObject()->AddComponent<GuideMaskBhv>();
  }
  // Targets are filled in before the first ui.Step, because the controller picks its first image
  // in Start.
  CircleShaderController& AddCircle(std::vector<engine::ui::Image*> images) {
    mask->GetSceneObject()->AddComponent<EventPenetrate>();
    auto& circle = *mask->GetSceneObject()->AddComponent<CircleShaderController>();
    for (engine::ui::Image* image : images) circle.Targets.emplace_back(image);
    return circle;
  }
  engine::ui::Image* ImageOf(engine::ui::Button* button) { return button->GetSceneObject()->GetComponent<engine::ui::Image>(); }
  float Radius(const char* property) const { return UiHarness::MaterialFloat(*mask, property); }
  Vector4 Centre() const { return UiHarness::MaterialVector(*mask, "_Center"); }

  // Screen positions for taps: 900 + 100 / 2 and 500 + 60 / 2. Subtracting half the canvas, (640,
  // 360), gives the canvas-local centre (310, 170).
  static constexpr Vector2 TARGET_MIDDLE{950, 530};
  static constexpr Vector2 OTHER_MIDDLE{150, 130};
  // Half the button's diagonal, sqrt(13600) / 2 or about 58.3, so the closed circle still contains
  // the button's corners.
  static inline const float TARGET_RADIUS = std::sqrt(100.0f * 100 + 60 * 60) / 2;
  // From (310, 170) to the corner (-640, -360) is 950 across and 530 down, about 1087.8. A hole of
  // this radius uncovers the whole canvas.
  static inline const float FARTHEST_CORNER = std::sqrt(950.0f * 950 + 530 * 530);  // to (-640, -360)

  UiHarness ui;
  guide_test::LogLines log;
  engine::ui::Button* target = nullptr;
  engine::ui::Button* other = nullptr;
  engine::ui::Image* mask = nullptr;
  int targetClicks = 0;
  int otherClicks = 0;
};

TEST_F(GuideMaskTest, TheHoleOpensToTheFarthestCornerOverTheTargetAndShrinksOntoIt) {
  GuideMaskBhv& guide = AddGuide();
  // DoGuide writes the hole at once, so centre and radius can be read before any frame has run.
  guide.DoGuide(target->GetSceneObject());
  EXPECT_EQ(Centre(), (Vector4{310, 170, 0, 0}));
  EXPECT_FLOAT_EQ(guide.diameter, TARGET_RADIUS);
  EXPECT_FLOAT_EQ(Radius("_Silder"), FARTHEST_CORNER);

  // A paused game still closes the hole: the shrink runs on unscaled time.
  engine::Time::SetTimeScale(0);
  float previous = Radius("_Silder");
  // The radius must get strictly smaller on every one of these frames, so a shrink that stalls or
  // bounces fails with its frame number.
  for (int frame = 0; frame < 30; ++frame) {
    ui.Step();
    EXPECT_LT(Radius("_Silder"), previous) << frame;
    previous = Radius("_Silder");
  }
  // With the 30 frames above this makes 180, enough for the radius to settle within 0.01 of its
  // goal.
  ui.Step(150);
  EXPECT_NEAR(Radius("_Silder"), TARGET_RADIUS, 0.01f);
  EXPECT_EQ(Radius("_Silder"), guide.current);
  EXPECT_TRUE(log.Of(engine::LogType::Error).empty());
}

TEST_F(GuideMaskTest, RepointingKeepsALargerHoleAsItsStartAndTheStoredTargetIsReused) {
  GuideMaskBhv& guide = AddGuide();
  // 5000 is more than the roughly 1274.7 needed to reach the farthest corner from this target, so
  // the hole must keep the larger radius as its start.
  guide.current = 5000;
  guide.DoGuide(other->GetSceneObject());
  EXPECT_EQ(Radius("_Silder"), 5000);
  // The other button's centre is (150, 130) on screen, so (150 - 640, 130 - 360) canvas-local.
  EXPECT_EQ(Centre(), (Vector4{-490, -230, 0, 0}));
  ui.Step(200);
  EXPECT_NEAR(guide.current, TARGET_RADIUS, 0.01f);  // the two buttons share a size

  // By now current is about 58.3, well below the distance to the farthest corner, so this time
  // that distance is the start: 490 + 640 = 1130 across and 230 + 360 = 590 up.
  guide.DoGuide();  // the stored target again: the hole re-opens to the screen
  EXPECT_EQ(Centre(), (Vector4{-490, -230, 0, 0}));
  EXPECT_FLOAT_EQ(Radius("_Silder"), std::sqrt(1130.0f * 1130 + 590 * 590));  // to (640, 360)
}

TEST_F(GuideMaskTest, TapsThroughTheHoleReachTheTargetAndTapsElsewhereAreSwallowed) {
  GuideMaskBhv& guide = AddGuide();
  guide.DoGuide(target->GetSceneObject());
  ui.Step(120);
  // The mask itself is what the tap reaches here; EventPermeate on it decides whether the press
  // goes on to the target.
  EXPECT_EQ(ui.WhatTapReaches(OTHER_MIDDLE), "Canvas/Mask");
  ui.Tap(OTHER_MIDDLE);
  // The middle of the screen lies on neither button, so this tap must not count for either.
  ui.Tap({640, 360});
  EXPECT_EQ(otherClicks, 0);
  EXPECT_EQ(targetClicks, 0);
  ui.Tap(TARGET_MIDDLE);
  // (995, 555) is close to the button's corner but still inside its rect, and about 51.5 from the
  // centre, so inside the circle of 58.3 too.
  ui.Tap(TARGET_MIDDLE + Vector2{45, 25});
  EXPECT_EQ(targetClicks, 2);

  // Pointed elsewhere, the mask lets only the new target through.
  guide.DoGuide(other->GetSceneObject());
  // No frame runs after the new DoGuide, so the change of target has to hold for the very next
  // tap.
  ui.Tap(TARGET_MIDDLE);
  ui.Tap(OTHER_MIDDLE);
  EXPECT_EQ(targetClicks, 2);
  EXPECT_EQ(otherClicks, 1);
}

// One way to break a working guide and the single error it must cause. breakIt is a plain function
// pointer, so the lambdas in the table cannot capture anything; what they change comes in as
// arguments or is static.
struct MissingPiece {
  const char* name;
  void (*breakIt)(GuideMaskBhv& guide, engine::ui::Image& mask);
  const char* error;
};

class GuideMaskMissingTest : public GuideMaskTest, public ::testing::WithParamInterface<MissingPiece> {};

// The target is stored first and DoGuide is called without one, so breakIt can still remove or
// replace it.
TEST_P(GuideMaskMissingTest, IsNamedAndLeavesTheMaskIdle) {
  auto& guide = AddGuide();
  guide.target = target->GetSceneObject();
  GetParam().breakIt(guide, *mask);
  guide.DoGuide();
  // The comparison is with a whole list of one line: DoGuide returns at the first missing piece,
  // so no second error may follow.
  EXPECT_EQ(log.Of(engine::LogType::Error), std::vector<std::string>{GetParam().error});
  EXPECT_FALSE(guide.IsGuiding());
  ui.Step();
  // A radius of 0 after a frame shows that neither DoGuide nor Update has written one.
  EXPECT_EQ(Radius("_Silder"), 0);
}

// DeadCanvas and DeadTarget destroy an object that is still referred to, which must read the same
// as a reference never set. NotARect uses a bare scene object, so the error names that object and
// not the mask.
const MissingPiece MISSING_PIECES[] = {
    {"NoCanvas", [](GuideMaskBhv&, engine::ui::Image&) { GlobalObjs::s_canvas = nullptr; },
     "GuideMaskBhv: GlobalObjs.s_canvas is not set: Mask"},
    {"DeadCanvas",
     [](GuideMaskBhv&, engine::ui::Image&) {
       // The canvas needs an object of its own here, since destroying the harness's canvas would
       // take the mask and the buttons with it.
       engine::SceneObject* spare = engine::SceneObject::Create("Spare");
       spare->AddComponent<engine::ui::RectTransform>();
       GlobalObjs::s_canvas = spare->AddComponent<engine::ui::Canvas>();
       engine::DestroyImmediate(spare);
     },
     "GuideMaskBhv: GlobalObjs.s_canvas is not set: Mask"},
    {"NoMaterial", [](GuideMaskBhv&, engine::ui::Image& mask) { mask.material = nullptr; },
     "GuideMaskBhv: the mask has no image with a material: Mask"},
    {"DeadTarget", [](GuideMaskBhv& guide, engine::ui::Image&) { engine::DestroyImmediate(guide.target.Get()); },
     "GuideMaskBhv: no target to guide to: Mask"},
    {"NotARect", [](GuideMaskBhv& guide, engine::ui::Image&) { guide.target = engine::SceneObject::Create("Plain"); },
     "GuideMaskBhv: the target has no RectTransform: Plain"},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GuideMaskMissingTest, ::testing::ValuesIn(MISSING_PIECES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuideMaskTest, AMaskWithoutAPermeateSaysSoAndSwallowsEverything) {
  auto& guide = *mask->GetSceneObject()->AddComponent<GuideMaskBhv>();
  guide.DoGuide(target->GetSceneObject());
  EXPECT_EQ(log.Of(engine::LogType::Error),
            std::vector<std::string>{"GuideMaskBhv: no EventPermeate beside the mask, presses will not reach the target: Mask"});
  // Unlike the missing pieces above, this one leaves the guide running: the hole is shown although
  // nothing passes through it.
  EXPECT_TRUE(guide.IsGuiding());
  ui.Tap(TARGET_MIDDLE);
  EXPECT_EQ(targetClicks, 0);
}

TEST_F(GuideMaskTest, ACanvasThatIsNotAnOverlayIsWarnedOfOncePerMask) {
  ui.GetCanvas().renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
  GuideMaskBhv& guide = AddGuide();
  guide.DoGuide(target->GetSceneObject());
  // The second call meets the same canvas mode, yet the log must still hold one warning only.
  guide.DoGuide(other->GetSceneObject());
  EXPECT_EQ(log.Of(engine::LogType::Warning),
            std::vector<std::string>{"GuideMaskBhv: the hole is placed for an overlay canvas, this one is not: Canvas"});
  EXPECT_TRUE(guide.IsGuiding());
}

TEST_F(GuideMaskTest, ATargetThatDestroysTheMaskAndItselfInItsClickIsSafe) {
  GuideMaskBhv& guide = AddGuide();
  guide.DoGuide(target->GetSceneObject());
  // This listener joins the fixture's counting one. It destroys both the mask that is forwarding
  // the press and the button being clicked while that click is still being handled.
  target->onClick.AddListener([this] {
    engine::DestroyImmediate(mask->GetSceneObject());
    engine::DestroyImmediate(target->GetSceneObject());
  });
  ui.Tap(TARGET_MIDDLE);
  EXPECT_EQ(targetClicks, 1);
  ui.Tap(OTHER_MIDDLE);  // no mask any more: the other button is free
  EXPECT_EQ(otherClicks, 1);
}

TEST_F(GuideMaskTest, ACircleControllerStartsOnItsFirstImageAndWrapsAfterTheLast) {
  engine::ui::Image* third = &ui.AddImage("Third", {600, 300, 80, 80});
  // The order of this list is the order in which ChangeTarget walks through the images.
  CircleShaderController& circle = AddCircle({ImageOf(target), ImageOf(other), third});
  ui.Step();  // Start, then the first frame of the shrink
  EXPECT_EQ(circle.Target.Get(), ImageOf(target));
  EXPECT_EQ(Centre(), (Vector4{310, 170, 0, 0}));
  EXPECT_FLOAT_EQ(circle._radius, TARGET_RADIUS);
  EXPECT_LT(Radius("_Slider"), FARTHEST_CORNER);
  // After one frame the radius has to be just below its start, between about 1033.4 and 1087.8,
  // which shows that it began at the farthest corner.
  EXPECT_GT(Radius("_Slider"), FARTHEST_CORNER * 0.95f);
  // currentIndex already names the next image, not the one being shown.
  EXPECT_EQ(circle.currentIndex, 1);

  // From index 1 the calls visit other, third, target and other again. The third image spans 80 x
  // 80 from (600, 300), so its centre (640, 340) is (0, -20) canvas-local.
  const Vector4 centres[] = {{-490, -230, 0, 0}, {0, -20, 0, 0}, {310, 170, 0, 0}, {-490, -230, 0, 0}};
  for (const Vector4& centre : centres) {
    circle.ChangeTarget();
    EXPECT_EQ(Centre(), centre);
  }
  EXPECT_EQ(circle.Target.Get(), ImageOf(other));
  ui.Step(400);
  EXPECT_NEAR(Radius("_Slider"), TARGET_RADIUS, 0.01f);
}

TEST_F(GuideMaskTest, ACircleControllerLetsThePointerFallThroughOnlyInsideItsTarget) {
  CircleShaderController& circle = AddCircle({ImageOf(target), ImageOf(other)});
  ui.Step();
  // Here the pointer falls through to the button itself, so the path names the button and not the
  // mask.
  EXPECT_EQ(ui.WhatTapReaches(TARGET_MIDDLE), "Canvas/Target");
  EXPECT_EQ(ui.WhatTapReaches(OTHER_MIDDLE), "");  // the mask catches it and clicks nothing
  ui.Tap(TARGET_MIDDLE);
  ui.Tap(OTHER_MIDDLE);
  EXPECT_EQ(targetClicks, 1);
  EXPECT_EQ(otherClicks, 0);

  // ChangeTarget has to move the opening for input at once, as no frame runs before the taps.
  circle.ChangeTarget();
  ui.Tap(TARGET_MIDDLE);
  ui.Tap(OTHER_MIDDLE);
  EXPECT_EQ(targetClicks, 1);
  EXPECT_EQ(otherClicks, 1);

  // A target destroyed under the mask leaves no way through.
  engine::DestroyImmediate(other->GetSceneObject());
  EXPECT_EQ(ui.WhatTapReaches(OTHER_MIDDLE), "");
  // Losing its target does not hand the opening back to the button guided to before.
  EXPECT_EQ(ui.WhatTapReaches(TARGET_MIDDLE), "");
}

TEST_F(GuideMaskTest, ACircleControllerWithoutTargetsOrWithADeadOneLogsAndCatchesEverything) {
  CircleShaderController& circle = AddCircle({});
  ui.Step();
  // Start finds an empty list, logs once and leaves the controller without a target.
  EXPECT_EQ(log.Of(engine::LogType::Error), std::vector<std::string>{"CircleShaderController: no Targets to guide to: Mask"});
  // The log is emptied so that the next check sees only what ChangeTarget adds.
  log.lines.clear();

  engine::ui::Image* doomed = &ui.AddImage("Doomed", {0, 0, 50, 50});
  // The empty start did not advance the index, so the doomed image at position 0 is the next one
  // up.
  circle.Targets = {doomed, ImageOf(target)};
  engine::DestroyImmediate(doomed->GetSceneObject());
  circle.ChangeTarget();
  EXPECT_EQ(log.Of(engine::LogType::Error), std::vector<std::string>{"CircleShaderController: target 0 is missing: Mask"});
  EXPECT_EQ(ui.WhatTapReaches(TARGET_MIDDLE), "");
  // The failed call still moved on past the dead entry, so this one takes index 1 and opens over
  // the button.
  circle.ChangeTarget();
  EXPECT_EQ(ui.WhatTapReaches(TARGET_MIDDLE), "Canvas/Target");
}

// IsRaycastLocationValid answers for the mask: true means the mask catches the pointer, false lets
// it fall through to what lies below.
TEST(EventPenetrateTest, FiltersDecideWhereTheMaskCatches) {
  UiHarness ui;
  engine::ui::Image& hole = ui.AddImage("Hole", {100, 100, 50, 50});
  auto& penetrate = *ui.AddImage("Mask", {0, 0, 1280, 720}).GetSceneObject()->AddComponent<EventPenetrate>();
  EXPECT_TRUE(penetrate.IsRaycastLocationValid({120, 120}, nullptr));  // no filter: an ordinary image

  // A filter made from a null image has no area to open, so the mask goes on catching everywhere.
  penetrate.SetTargetFilter(EventPenetrate::ImageFilter(nullptr));
  EXPECT_TRUE(penetrate.IsRaycastLocationValid({120, 120}, nullptr));

  penetrate.SetTargetFilter(EventPenetrate::ImageFilter(&hole));
  EXPECT_FALSE(penetrate.IsRaycastLocationValid({120, 120}, nullptr));
  // The hole spans 100 to 150 on both axes: (149, 149) is just inside it, and x = 151 below is
  // just outside.
  EXPECT_FALSE(penetrate.IsRaycastLocationValid({149, 149}, nullptr));
  EXPECT_TRUE(penetrate.IsRaycastLocationValid({151, 120}, nullptr));

  engine::DestroyImmediate(hole.GetSceneObject());
  // With its image destroyed the filter must close again, even at a point that was open before.
  EXPECT_TRUE(penetrate.IsRaycastLocationValid({120, 120}, nullptr));
}

}  // namespace

namespace {

TEST(GuideTemplateTest, ACircleControllerInATemplateGuidesToItsOwnCopysImages) {
  UiHarness ui;
  // The types have to be registered by name before the template is made and instantiated.
  RegisterGuideTypes();
  engine::ui::RectTransform& step = ui.AddRect("Step", {0, 0, 1280, 720});
  engine::ui::Button& button = ui.AddButton("Button", {900, 500, 100, 60}, &step);
  engine::SceneObject* mask = ui.AddImage("StepMask", {0, 0, 1280, 720}, &step).GetSceneObject();
  mask->AddComponent<EventPenetrate>();
  mask->AddComponent<CircleShaderController>()->Targets = {button.GetSceneObject()->GetComponent<engine::ui::Image>()};
  auto made = engine::ObjectTemplate::FromLive(*step.GetSceneObject());
  ASSERT_TRUE(made) << made.Error();
  // The original goes before the copy is made, so a reference still pointing at it would read null
  // and could not pass for the copy's own image.
  engine::DestroyImmediate(step.GetSceneObject());

  auto copy = engine::Instantiate(*made, &ui.Root());
  ASSERT_TRUE(copy) << copy.Error();
  ui.Step();
  const auto* circle = (*copy)->GetTransform()->Find("StepMask")->GetSceneObject()->GetComponent<CircleShaderController>();
  ASSERT_NE(circle->Target, nullptr);
  // The target's parent must be the copied root, which shows that the Targets entry was redirected
  // to the button inside the copy.
  EXPECT_EQ(circle->Target->GetTransform()->Parent(), (*copy)->GetTransform());
  EXPECT_EQ(ui.WhatTapReaches({950, 530}), "Canvas/Step(Clone)/Button");
  // Outside the button the copied mask catches the pointer and clicks nothing.
  EXPECT_EQ(ui.WhatTapReaches({100, 100}), "");
}

}  // namespace
