// Scroll rect behaviour: dragging, inertia, elastic and clamped edges, the normalised position.

#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/testing/ui_harness.h"

namespace engine::ui {
namespace {

using testing::UiHarness;

// Collects the text of errors logged during its lifetime. The callback holds `this`, so the object
// must stay where it was built. `errors` is declared before `id` so that the list exists when the
// subscription starts.
struct ErrorCapture {
  std::vector<std::string> errors;
  Log::SubscriptionId id = Log::SubscribeMainThread([this](const std::string& text, const std::string&, LogType type) {
    if (type == LogType::Error) errors.push_back(text);
  });
  // Without this the log would go on calling into a destroyed object.
  ~ErrorCapture() { Log::Unsubscribe(id); }
};

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The content is smaller than the view on both axes, so nothing is hidden and the normalised value
// has no range to act on.
TEST(ScrollRectTest, ContentThatFitsReadsZeroAndASetOnlyClamps) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {300, 200});
  ui.Step();
  scroll.SetNormalizedPosition({0.7f, 0.7f});
  EXPECT_EQ(scroll.content->AnchoredPosition(), (Vector2{0, 0})) << "no move";
  EXPECT_EQ(scroll.NormalizedPosition(), (Vector2{0, 0}));
  ui.Step(5);
  EXPECT_EQ(scroll.content->AnchoredPosition(), (Vector2{0, 0}));
  EXPECT_TRUE(Finite(scroll.Velocity()));

  // Pulled away from its resting place, a set brings it back to that edge and nowhere else.
  scroll.content->SetAnchoredPosition({40, -30});
  // The widened content bounds move with the content and sit (40, -30) off the view's, so the set
  // shifts it by (-40, 30) whatever values are passed.
  scroll.SetNormalizedPosition({0.7f, 0.2f});
  EXPECT_NEAR(scroll.content->AnchoredPosition().x, 0, 1e-3);
  EXPECT_NEAR(scroll.content->AnchoredPosition().y, 0, 1e-3);
  EXPECT_EQ(scroll.NormalizedPosition(), (Vector2{0, 0}));
}

// The content hides 1400 - 400 = 1000 across and 1000 - 300 = 700 down. Anchored y is 0 at the
// top, where the normalised value is 1, so 0.7 means (1 - 0.7) * 700 = 210.
TEST(ScrollRectTest, NormalizedPositionMapsTheHiddenPartOfTheContent) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {1400, 1000});
  ui.Step();
  EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1, 1e-5) << "the top shows first";
  EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0, 1e-5);
  scroll.SetNormalizedPosition({0.25f, 0.7f});
  EXPECT_NEAR(scroll.content->AnchoredPosition().x, -250, 1e-3);
  EXPECT_NEAR(scroll.content->AnchoredPosition().y, 0.3f * 700, 1e-3);
  EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0.25f, 1e-5);
  EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.7f, 1e-5);
  std::vector<Vector2> reported;
  scroll.onValueChanged.AddListener([&](Vector2 v) { reported.push_back(v); });
  scroll.SetVerticalNormalizedPosition(0);
  ui.Step();
  // The setter does not call listeners itself; LateUpdate does, so the two sets since the last
  // frame arrive as a single report.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NEAR(reported[0].y, 0, 1e-5);
  ui.Step();
  EXPECT_EQ(reported.size(), 1u) << "only when something moved";
}

TEST(ScrollRectTest, NonFiniteValuesFromCodeAreIgnoredWithAnError) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {400, 1000});
  ui.Step();
  scroll.SetVerticalNormalizedPosition(0.5f);
  const Vector2 before = scroll.content->AnchoredPosition();
  ErrorCapture capture;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  scroll.SetNormalizedPosition({nan, nan});
  scroll.SetVerticalNormalizedPosition(inf);
  scroll.SetVelocity({0, nan});
  scroll.SetElasticity(inf);
  scroll.SetDecelerationRate(nan);
  // One error per call: the set with two NaNs stops at its x component.
  EXPECT_EQ(capture.errors.size(), 5u);
  ASSERT_FALSE(capture.errors.empty());
  EXPECT_NE(capture.errors[0].find("normalizedPosition.x"), std::string::npos) << capture.errors[0];
  // Running frames shows that none of the refused values reached the state LateUpdate works with.
  ui.Step(3);
  EXPECT_EQ(scroll.content->AnchoredPosition(), before);
  EXPECT_EQ(scroll.Velocity(), (Vector2{0, 0}));
  EXPECT_FLOAT_EQ(scroll.Elasticity(), 0.1f);
  EXPECT_FLOAT_EQ(scroll.DecelerationRate(), 0.135f);
}

// With 2700 of the content hidden, the coasting stays clear of the far edge, so only inertia and
// decay are at work.
TEST(ScrollRectTest, FrameWithoutTimeKeepsTheVelocity) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {400, 3000});
  ui.Step();
  scroll.SetVelocity({0, 600});
  // Steps the engine directly to get a frame of zero length, which must neither move the content
  // nor decay the velocity.
  Engine::Step(0);
  EXPECT_EQ(scroll.Velocity(), (Vector2{0, 600}));
  EXPECT_EQ(scroll.content->AnchoredPosition(), (Vector2{0, 0}));
  ui.Step();
  EXPECT_GT(scroll.content->AnchoredPosition().y, 5) << "inertia carries it";
  EXPECT_LT(scroll.Velocity().y, 600) << "and decelerates";
  EXPECT_GT(scroll.Velocity().y, 0);
}

TEST(ScrollRectTest, FlickCarriesOnAndAnElasticEdgeSpringsBack) {
  UiHarness ui;
  ScrollRect& scroll = ui.AddScrollView("List", {100, 100, 400, 300}, {400, 1000});
  ui.Step();
  ui.Down(0, {300, 150});
  for (int y = 200; y <= 350; y += 50) ui.Move(0, {300, static_cast<float>(y)});
  const float released = scroll.content->AnchoredPosition().y;
  // The pointer travels 350 - 150 = 200, and the first 10 go to the drag threshold.
  EXPECT_NEAR(released, 190, 1e-3) << "position follows the pointer past the threshold";
  EXPECT_GT(scroll.Velocity().y, 100);
  ui.Up(0, {300, 350});
  ui.Step(10);
  EXPECT_GT(scroll.content->AnchoredPosition().y, released) << "inertia";

  // Past the top: dragged content shows less than the pointer moved, then returns.
  scroll.StopMovement();
  // Back to the top, where anchored y is 0 and a downward drag stretches at once.
  scroll.SetVerticalNormalizedPosition(1);
  ui.Down(0, {300, 300});
  ui.Move(0, {300, 200});
  ui.Move(0, {300, 100});
  const float stretched = scroll.content->AnchoredPosition().y;
  EXPECT_LT(stretched, 0);
  // Without resistance the content would follow the full 190. The rubber band formula for a 300
  // view leaves about 77.5 of it.
  EXPECT_GT(stretched, -190) << "rubber band";
  ui.Up(0, {300, 100});
  ui.Step(120);
  EXPECT_NEAR(scroll.content->AnchoredPosition().y, 0, 0.5f);
  // An exact zero is possible because LateUpdate drops speeds below 1 to nothing.
  EXPECT_EQ(scroll.Velocity(), (Vector2{0, 0}));
}

TEST(ScrollRectTest, ClampedContentStopsAtTheEdgeAndAZeroViewportGetsNoElasticOffset) {
  UiHarness ui;
  ScrollRect& clamped = ui.AddScrollView("Clamped", {100, 100, 400, 300}, {400, 1000});
  clamped.movementType = ScrollRect::MovementType::Clamped;
  ui.Step();
  // The content starts at its top edge, so the downward drag has nowhere to take it.
  ui.Drag({300, 300}, {300, 100}, 3);
  EXPECT_NEAR(clamped.content->AnchoredPosition().y, 0, 1e-3);

  ScrollRect& flat = ui.AddScrollView("Flat", {600, 100, 0, 0}, {100, 100});
  ui.Step();
  // The handlers are called directly, so the result does not depend on a pointer hitting a rect
  // without area. The event keeps its default button, which has to be the left one for the drag to
  // start.
  PointerEventData data;
  data.position = {600, 100};
  flat.OnBeginDrag(data);
  ASSERT_TRUE(flat.IsDragging());
  data.position = {650, 40};
  flat.OnDrag(data);
  const Vector2 dragged = flat.content->AnchoredPosition();
  EXPECT_TRUE(Finite(dragged));
  // The pointer moves 50 to the right, the offset takes that back to the edge, and the rubber band
  // adds nothing for a view of size 0.
  EXPECT_NEAR(dragged.x, 0, 1e-3) << "pinned at the edge: no elastic overshoot into a zero view";
  flat.OnEndDrag(data);
  ui.Step(10);
  EXPECT_TRUE(Finite(flat.content->AnchoredPosition()));
  EXPECT_TRUE(Finite(flat.Velocity()));
  EXPECT_TRUE(Finite(flat.NormalizedPosition()));
}

}  // namespace
}  // namespace engine::ui
