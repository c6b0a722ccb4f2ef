// The loop scroll list on a real canvas: items fill the view one per edge per frame, follow
// the content both ways, recycle, and meet the ends of the data; the set-up's and the
// callbacks' failure paths.

#include "framework/ui/loop_list/views.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "framework/ui/loop_list/loop_item.h"
#include "framework/ui/loop_list/loop_list_test_util.h"

namespace {

using engine::Vector2;
using engine::testing::UiHarness;
using loop_list_testing::BuildLoopList;
using loop_list_testing::Items;
using loop_list_testing::ListOptions;
using loop_list_testing::LoopList;

// Tolerance in canvas units for positions that went through float transforms.
constexpr float EPS = 0.01f;

// Collects what is logged at any level other than plain Log while it is in scope. The subscription
// captures `this`, so the destructor must end it before `lines` is destroyed.
class LogWatch {
 public:
  LogWatch() {
    m_id = engine::Log::SubscribeAnyThread([this](const std::string& text, const std::string&, engine::LogType type) {
      if (type != engine::LogType::Log) lines.push_back(text);
    });
  }
  ~LogWatch() { engine::Log::Unsubscribe(m_id); }
  int Count(const std::string& part) const {
    int n = 0;
    // Each comparison adds 0 or 1, so a line that holds the text twice still counts once.
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;

 private:
  engine::Log::SubscriptionId m_id;
};

// Gives "?" when the item has no title. ShownIds passes the result to std::stoi, which throws on
// that, so an item without a title cannot go unnoticed there.
std::string Title(const engine::Transform& item) {
  const engine::Transform* title = item.Find("BG/TitleText");
  const auto* text = title ? title->GetComponent<engine::ui::Text>() : nullptr;
  return text ? text->GetText() : "?";
}

// Reads the ids from the rendered titles, in child order, so it checks both what the filler wrote
// and where the list put the item among its siblings.
std::vector<int> ShownIds(const LoopList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.content->ChildCount(); ++i)
    if (engine::Transform* child = list.content->GetChild(i); child->GetSceneObject()->ActiveSelf())
      ids.push_back(std::stoi(Title(*child)));
  return ids;
}

// An item's extent along the list, measured from the view's leading edge (top or left).
struct Extent {
  float start, end;
};
// Turns both axes into one measure that grows towards later items. Canvas y points up, so the
// vertical case is flipped: with the view's top at 250, a rect from y = 200 to 250 becomes start
// 0, end 50.
Extent Along(const UiHarness& ui, const engine::ui::RectTransform& rect, const ListOptions& options) {
  const engine::ui::Rect r = ui.CanvasRect(rect);
  if (options.axis == LoopScrollViewType::Vertical) {
    const float top = options.view.yMax();
    return {top - r.yMax(), top - r.yMin()};
  }
  return {r.xMin() - options.view.xMin(), r.xMax() - options.view.xMin()};
}

// The shown items are a contiguous run of the data, each in its own slot of the content, and
// together they cover the view with at most one spacing of slack at either end.
::testing::AssertionResult Tiles(const UiHarness& ui, const LoopList& list, const ListOptions& options, int dataCount) {
  const std::vector<int> ids = ShownIds(list);
  if (ids.empty()) return ::testing::AssertionFailure() << "nothing shown";
  const bool vertical = options.axis == LoopScrollViewType::Vertical;
  const float step = vertical ? options.cellSize.y + options.spacing.y : options.cellSize.x + options.spacing.x;
  const float spacing = vertical ? options.spacing.y : options.spacing.x;
  const float span = vertical ? options.view.height : options.view.width;
  const Extent content = Along(ui, *list.content, options);
  // Gathered in the same child order and with the same active test as the ids, so index i means
  // the same item in both vectors.
  std::vector<Extent> extents;
  for (int i = 0; i < list.content->ChildCount(); ++i)
    if (auto* child = dynamic_cast<engine::ui::RectTransform*>(list.content->GetChild(i)); child->GetSceneObject()->ActiveSelf())
      extents.push_back(Along(ui, *child, options));
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0 && ids[i] != ids[i - 1] + 1) return ::testing::AssertionFailure() << "ids not contiguous at " << i;
    // The slot follows from the id alone, so ids must count up from 0: with a step of 55 and the
    // content at -60, item 3 belongs at -60 + 165 = 105.
    const float slot = content.start + static_cast<float>(ids[i]) * step;
    if (std::fabs(extents[i].start - slot) > EPS)
      return ::testing::AssertionFailure() << "item " << ids[i] << " at " << extents[i].start << ", slot at " << slot;
  }
  // What shows of a missing neighbour is at most its spacing.
  if (ids.front() > 0 && extents.front().start > spacing + EPS)
    return ::testing::AssertionFailure() << "gap before item " << ids.front() << ": " << extents.front().start;
  // With a span of 200 and spacing 5, the last item must end at 195 or beyond unless it is the end
  // of the data.
  if (ids.back() < dataCount - 1 && extents.back().end < span - spacing - EPS)
    return ::testing::AssertionFailure() << "gap after item " << ids.back() << ": " << extents.back().end;
  // With spacing 5, a second item starting at -6 means the first one ended at -11, so it should
  // have been removed.
  if (ids.size() > 1 && extents[1].start < -spacing - EPS)
    return ::testing::AssertionFailure() << "item " << ids[0] << " kept though wholly before the view";
  // The same rule at the far end: with a span of 200, a last but one item ending at 206 puts the
  // last one's start at 211, outside the view and its spacing.
  if (ids.size() > 1 && extents[extents.size() - 2].end > span + spacing + EPS)
    return ::testing::AssertionFailure() << "item " << ids.back() << " kept though wholly after the view";
  return ::testing::AssertionSuccess();
}

// Cells are 50 along the list, so the step is 50 or, with spacing 5, 55, as in the vertical cases.
ListOptions Horizontal(float spacing = 0) {
  ListOptions options;
  options.axis = LoopScrollViewType::Horizontal;
  options.cellSize = {50, 200};
  options.spacing = {spacing, 0};
  return options;
}
ListOptions Vertical(float spacing = 0) {
  ListOptions options;
  options.spacing = {0, spacing};
  return options;
}

// Moves the content by `distance` along the list (towards later items), as the scroll rect
// would.
void ScrollBy(const LoopList& list, const ListOptions& options, float distance) {
  // Later items lie below or to the right, so the content moves up or to the left to bring them
  // into view.
  Vector2 position = list.content->AnchoredPosition();
  if (options.axis == LoopScrollViewType::Vertical) {
    position.y += distance;
  } else {
    position.x -= distance;
  }
  list.content->SetAnchoredPosition(position);
}

struct FillCase {
  const char* name;
  ListOptions options;
  std::vector<int> countPerFrame;  // active items after each of the first frames
};

class LoopListFill : public ::testing::TestWithParam<FillCase> {};

// Follows the start frame by frame. The counts pin the pace of one new item per frame at the tail,
// and also the moment when the list stops adding.
TEST_P(LoopListFill, OneItemPerEdgePerFrameUntilTheViewIsCovered) {
  const FillCase& c = GetParam();
  UiHarness ui;
  LoopList list = BuildLoopList(ui, c.options);
  list.views->InitData(Items(50));
  // The head item is there before any frame has run, because StartUp adds it inside InitData.
  EXPECT_EQ(ShownIds(list), std::vector<int>{0});
  std::vector<int> counts;
  for (size_t i = 0; i < c.countPerFrame.size(); ++i) {
    ui.Step();
    counts.push_back(list.views->ActiveItemCount());
  }
  EXPECT_EQ(counts, c.countPerFrame);
  // A frame is 1/60 s, so with the five or six above at least 0.25 s have passed, well beyond the
  // 0.1 s start-up.
  ui.Step(10);  // past the start-up: the list alone keeps the layout
  EXPECT_TRUE(Tiles(ui, list, c.options, 50));
  // No more objects were created than are shown, so nothing was cloned and then pooled on the way.
  EXPECT_EQ(list.views->ItemCount(), c.countPerFrame.back());
  EXPECT_FALSE(list.views->contentGridLayout->Enabled());
}

// Without spacing the fourth cell ends at 4 * 50 = 200, just on the view's end, and a fifth is
// added. With spacing 5 it ends at 3 * 55 + 50 = 215, already past the end, so four are enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopListFill,
    ::testing::Values(
        // Four cells fill the view exactly; one more waits past its end so the content can move.
        FillCase{"Vertical", Vertical(), {2, 3, 4, 5, 5, 5}},
        FillCase{"VerticalSpacing5", Vertical(5), {2, 3, 4, 4, 4}},
        FillCase{"Horizontal", Horizontal(), {2, 3, 4, 5, 5, 5}},
        FillCase{"HorizontalSpacing5", Horizontal(5), {2, 3, 4, 4, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

class LoopListAxis : public ::testing::TestWithParam<ListOptions> {};

// Drags the list far forward and then back to its head, checking the tiling after each drag and
// that the way back creates no new objects.
TEST_P(LoopListAxis, ScrollsBothWaysUnderTheFingerReusingItsItems) {
  const ListOptions options = GetParam();
  UiHarness ui;
  LoopList list = BuildLoopList(ui, options);
  list.views->InitData(Items(100));
  ui.Step(10);
  const int created = list.views->ItemCount();
  const bool vertical = options.axis == LoopScrollViewType::Vertical;
  const Vector2 centre = options.view.center();
  // Half of a drag: each one runs from centre - forward to centre + forward, 180 units of travel.
  const Vector2 forward = vertical ? Vector2{0, 90} : Vector2{-90, 0};
  for (int drag = 0; drag < 6; ++drag) {
    ui.Drag(centre - forward, centre + forward, 12);
    ui.Step(3);
    EXPECT_TRUE(Tiles(ui, list, options, 100)) << "after drag " << drag;
  }
  const int farthest = ShownIds(list).front();
  EXPECT_GT(farthest, 10);
  EXPECT_EQ(list.views->ItemCount(), created + 1);  // at most one item more than the view needs
  const size_t fillsBefore = list.filler->fills.size();
  // Two more drags than on the way out, so the list reaches its head again even if some travel is
  // lost.
  for (int drag = 0; drag < 8; ++drag) {
    ui.Drag(centre + forward, centre - forward, 12);
    ui.Step(3);
    EXPECT_TRUE(Tiles(ui, list, options, 100)) << "after drag back " << drag;
  }
  EXPECT_EQ(ShownIds(list).front(), 0);
  EXPECT_EQ(list.views->ItemCount(), created + 1);  // re-entries at the head come from the pool
  // Each of the `farthest` items before the view had left it and must be filled again when it
  // returns, which sets the lower bound.
  EXPECT_GE(list.filler->fills.size() - fillsBefore, static_cast<size_t>(farthest));
  // The head never grows the content: it still starts where it did.
  EXPECT_NEAR(Along(ui, *list.content, options).start, 0, EPS);
}

// Builds a test name from letters and digits only, as GoogleTest requires of parameter names. The
// default offset of -1 means that there is none to append.
std::string CaseName(const ListOptions& options, float offset = -1) {
  const bool vertical = options.axis == LoopScrollViewType::Vertical;
  std::string name = std::string(vertical ? "Vertical" : "Horizontal") + "Spacing" +
                     std::to_string(static_cast<int>(vertical ? options.spacing.y : options.spacing.x));
  return offset < 0 ? name : name + "Offset" + std::to_string(static_cast<int>(offset));
}

INSTANTIATE_TEST_SUITE_P(Axes, LoopListAxis, ::testing::Values(Vertical(), Vertical(5), Horizontal(), Horizontal(5)),
                         [](const auto& info) { return CaseName(info.param); });

TEST(LoopList, DataEndIsRaisedEveryFrameAndDataAddedThenShowsFromTheNextFrame) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  int ends = 0;
  list.views->onMoveDataEnd = [&] { ++ends; };
  list.views->InitData(Items(3));
  ui.Step(3);
  EXPECT_EQ(ShownIds(list), (std::vector<int>{0, 1, 2}));
  // Counted from here because the third frame has already raised the end: the first two added
  // items 1 and 2. Three cells cover 150 of the 200, so the tail keeps asking.
  const int before = ends;
  ui.Step(5);
  EXPECT_EQ(ends - before, 5);
  // Loading more inside the callback: shown from the next frame, one a frame, until the view
  // is covered; then the end is no longer reached.
  list.views->onMoveDataEnd = [&] {
    ++ends;
    // Five ends were counted above, so the first one under this new callback is the sixth. It adds
    // ids 3 to 5 once.
    if (ends == before + 6) list.views->AddData(Items(3, 3));
  };
  ui.Step();
  // The request that raised the end had already found no data, so it shows nothing new in this
  // frame.
  EXPECT_EQ(ShownIds(list), (std::vector<int>{0, 1, 2}));
  ui.Step();
  EXPECT_EQ(ShownIds(list), (std::vector<int>{0, 1, 2, 3}));
  ui.Step(5);
  // Item 5 is in the data but not shown, since five cells reach 250, past the view's end.
  EXPECT_EQ(ShownIds(list), (std::vector<int>{0, 1, 2, 3, 4}));
  const int settled = ends;
  ui.Step(5);
  EXPECT_EQ(ends, settled);
  EXPECT_TRUE(Tiles(ui, list, Vertical(), 6));
}

TEST(LoopList, ScrolledToTheClampedEndItKeepsAddingUntilTheDataEnds) {
  // A clamped scroll rect stops the content exactly at its end; the tail must still move on.
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  int ends = 0;
  list.views->onMoveDataEnd = [&] { ++ends; };
  list.views->InitData(Items(12));
  ui.Step(10);
  // Eight drags of 180 make 1440, far more than the 400 by which twelve cells of 50 exceed the
  // view, so the content is held at its end.
  for (int drag = 0; drag < 8; ++drag) ui.Drag({150, 60}, {150, 240}, 10);
  ui.Step(5);
  EXPECT_EQ(ShownIds(list).back(), 11);
  EXPECT_TRUE(Tiles(ui, list, Vertical(), 12));
  EXPECT_GT(ends, 0);
}

TEST(LoopList, AnEmptyStartShowsNothingAndAddDataFillsFromTheHead) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  int ends = 0;
  list.views->onMoveDataEnd = [&] { ++ends; };
  list.views->InitData({});
  ui.Step(12);  // past the start-up
  EXPECT_EQ(list.views->ActiveItemCount(), 0);
  // The end is raised by a request from a shown item, and an empty list has none to make one.
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(list.filler->fills.empty());
  // Nothing is shown, so AddData goes through StartUp again and switches the grid and fitter back
  // on to place the first items.
  list.views->AddData(Items(20));
  ui.Step(6);
  EXPECT_EQ(ShownIds(list), (std::vector<int>{0, 1, 2, 3, 4}));
  const engine::ui::Rect first = ui.CanvasRect(*dynamic_cast<engine::ui::RectTransform*>(list.content->GetChild(0)));
  EXPECT_EQ(first, (engine::ui::Rect{50, 200, 200, 50}));  // the content's top-left cell
  EXPECT_TRUE(Tiles(ui, list, Vertical(), 20));
}

TEST(LoopList, EqualDataItemsAreEachShownInTheirPlace) {
  const auto a = std::make_shared<LoopDataItem>(1);
  const auto b = std::make_shared<LoopDataItem>(2);
  const auto c = std::make_shared<LoopDataItem>(3);
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  // The same object `a` stands at positions 0 and 2. A window that looked up its place by value or
  // pointer would confuse the two.
  list.views->InitData(std::vector<LoopDataRef>{a, b, a, c});
  ui.Step(8);
  EXPECT_EQ(ShownIds(list), (std::vector<int>{1, 2, 1, 3}));
}

// One list layout and how far its content is shifted before the list is watched for unrest.
struct ChurnCase {
  ListOptions options;
  float offset;  // content moved this far along the list
};

class LoopListSpacing : public ::testing::TestWithParam<ChurnCase> {};

// Churn means that an item is dropped in one frame and added again in a later one. Every added
// item passes through the filler, so a constant number of fills over 30 frames rules it out.
TEST_P(LoopListSpacing, AnEdgeWithinOneSpacingOfTheViewDoesNotChurn) {
  const ChurnCase& c = GetParam();
  UiHarness ui;
  LoopList list = BuildLoopList(ui, c.options);
  list.views->InitData(Items(40));
  ui.Step(10);
  // With a step of 55, a shift of 53 leaves item 1 starting at 2 and item 0 ending at -3: the
  // view's edge lies within the spacing between them.
  ScrollBy(list, c.options, c.offset);
  // Lets the adds and removals caused by the jump settle before the state is recorded.
  ui.Step(6);
  ASSERT_TRUE(Tiles(ui, list, c.options, 40));
  const std::vector<int> shown = ShownIds(list);
  const size_t fills = list.filler->fills.size();
  ui.Step(30);
  EXPECT_EQ(list.filler->fills.size(), fills);
  EXPECT_EQ(ShownIds(list), shown);
}

// Step 55: offsets put the head's or the tail's edge 0-5 px inside or outside the view.
INSTANTIATE_TEST_SUITE_P(Offsets, LoopListSpacing,
                         ::testing::Values(ChurnCase{Vertical(5), 2}, ChurnCase{Vertical(5), 53},
                                           ChurnCase{Vertical(5), 55}, ChurnCase{Vertical(5), 57},
                                           ChurnCase{Vertical(5), 17}, ChurnCase{Vertical(5), 19},
                                           ChurnCase{Vertical(5), 108}, ChurnCase{Horizontal(5), 53},
                                           ChurnCase{Horizontal(5), 17}, ChurnCase{Horizontal(5), 112}),
                         [](const auto& info) { return CaseName(info.param.options, info.param.offset); });

// The filler restarts the list from inside OnAddLast. When Fill returns, the outer call must not
// touch the items of the new run.
TEST(LoopList, ARestartInsideSetDataStopsTheAddInProgress) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  bool restarted = false;
  list.filler->onSetData = [&](engine::SceneObject&, const LoopDataRef& data) {
    if (dynamic_cast<const LoopDataItem&>(*data).id == 2 && !restarted) {
      restarted = true;
      list.views->InitData(Items(30, 100));
    }
  };
  list.views->InitData(Items(30));
  ui.Step(12);
  EXPECT_TRUE(restarted);
  // Only ids of the second data set may remain; the item being filled at the restart went back to
  // the pool with the others.
  EXPECT_EQ(ShownIds(list), (std::vector<int>{100, 101, 102, 103, 104}));
  ListOptions options;
  const Extent first = Along(ui, *dynamic_cast<engine::ui::RectTransform*>(list.content->GetChild(0)), options);
  // The new head sits at the view's top, so no position is left over from the first run.
  EXPECT_NEAR(first.start, 0, EPS);
}

// Scrolls through the whole data while tracking the smallest and largest number of active items
// seen after any frame.
TEST(LoopList, AThousandItemsScrollThroughWithAConstantNumberOfLiveItems) {
  UiHarness ui;
  const ListOptions options = Vertical(5);
  LoopList list = BuildLoopList(ui, options);
  int ends = 0;
  list.views->onMoveDataEnd = [&] { ++ends; };
  list.views->InitData(Items(1000));
  ui.Step(10);
  int mostLive = 0, fewestLive = 1000;
  // On to the clamped end, where the last item meets the view's bottom.
  for (int frame = 0; frame < 1600 && Along(ui, *list.content, options).end > options.view.height + EPS; ++frame) {
    // Less than one step of 55 per frame, so a single add at the tail each frame can keep up.
    ScrollBy(list, options, 37);
    ui.Step();
    mostLive = std::max(mostLive, list.views->ActiveItemCount());
    fewestLive = std::min(fewestLive, list.views->ActiveItemCount());
  }
  ui.Step(5);
  EXPECT_EQ(ShownIds(list).back(), 999);
  EXPECT_TRUE(Tiles(ui, list, options, 1000));
  EXPECT_GT(ends, 0);
  EXPECT_GE(fewestLive, 4);
  EXPECT_LE(mostLive, 6);
  // Pooled items count here too, so this limits the objects created over the whole run.
  EXPECT_LE(list.views->ItemCount(), 6);
}

TEST(LoopList, StartUpEndsATenthOfASecondAfterTheLastInitData) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  list.views->InitData(Items(10));
  ui.Step(3);  // 0.05 s
  // Restarts while the first start-up is still pending, which must move its end rather than leave
  // two in the queue.
  list.views->InitData(Items(10));
  ui.Step(4);  // 0.117 s after the first, 0.067 s after the second
  // Had the first call survived, it would have fired at 0.1 s and the grid would be off by now.
  EXPECT_TRUE(list.views->contentGridLayout->Enabled());
  // Brings the time since the second InitData to 7 / 60 = 0.117 s.
  ui.Step(3);
  EXPECT_FALSE(list.views->contentGridLayout->Enabled());
  EXPECT_FALSE(list.views->contentSizeFitter->Enabled());
}

struct StepCase {
  const char* name;
  ListOptions options;
};

class LoopListBadStep : public ::testing::TestWithParam<StepCase> {};

// The refusal happens before any child is shown, so there is one error, no active item and no call
// to the filler, even after some frames.
TEST_P(LoopListBadStep, IsRefusedAtInitData) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui, GetParam().options);
  LogWatch log;
  list.views->InitData(Items(5));
  ui.Step(5);
  EXPECT_EQ(log.Count("step between items"), 1);
  EXPECT_EQ(list.views->ActiveItemCount(), 0);
  EXPECT_TRUE(list.filler->fills.empty());
}

// Replaces both sizes but keeps the axis, which decides the component that must be positive.
ListOptions WithStep(ListOptions options, Vector2 cell, Vector2 spacing) {
  options.cellSize = cell;
  options.spacing = spacing;
  return options;
}

// The steps along the list are 0, 50 - 50 = 0, 50 - 60 = -10 and 0. The last case has a step of
// 210 across the list, which does not help.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopListBadStep,
    ::testing::Values(StepCase{"ZeroCell", WithStep(Vertical(), {200, 0}, {0, 0})},
                      StepCase{"SpacingCancelsCell", WithStep(Vertical(), {200, 50}, {0, -50})},
                      StepCase{"NegativeStep", WithStep(Vertical(), {200, 50}, {0, -60})},
                      StepCase{"HorizontalZeroWidth", WithStep(Horizontal(), {0, 200}, {0, 10})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopList, WithoutATemplateOrPooledItemNothingMovesAndOneErrorIsLogged) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  // The content has no children yet either, so neither source of items is left.
  list.views->childItemPrefab = nullptr;
  LogWatch log;
  list.views->InitData(Items(5));
  ui.Step(5);
  // StartUp tries once and logs. With no item shown, no LoopItem asks again in the frames that
  // follow.
  EXPECT_EQ(log.Count("no item template"), 1);
  EXPECT_EQ(list.views->ActiveItemCount(), 0);
  // The window did not move: once a template is there the list starts at item 0.
  list.views->childItemPrefab = list.itemTemplate;
  // Adds no data, but because nothing is shown it still runs StartUp, which now finds the
  // template.
  list.views->AddData({});
  ui.Step(6);
  EXPECT_EQ(ShownIds(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(LoopList, ChildrenFoundInTheContentAreWarnedAboutOnceAndReusedAsTheyAre) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  ui.AddRect("Stray1", {0, 0, 10, 10}, list.content);
  ui.AddRect("Stray2", {0, 0, 10, 10}, list.content);
  LogWatch log;
  // Hides both strays along with any other child, and so makes them part of the pool.
  list.views->InitData(Items(5));
  ui.Step(5);
  EXPECT_EQ(log.Count("have no LoopItem"), 1);
  ASSERT_EQ(list.filler->fills.size(), 1u);  // a stray does not listen, so nothing follows it
  // Stray1 is the first inactive child, so it is taken before the template is considered.
  EXPECT_EQ(list.filler->fills[0].item, "Canvas/List/Viewport/Content/Stray1");
  EXPECT_EQ(list.content->GetChild(0)->GetComponent<LoopItem>(), nullptr);
}

TEST(LoopList, AnItemMovedOutOfTheContentNoLongerDrivesTheList) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  list.views->InitData(Items(40));
  ui.Step(10);
  const size_t fills = list.filler->fills.size();
  // Alone under another parent it would be both first and last, with room on both sides.
  engine::ui::RectTransform& elsewhere = ui.AddRect("Elsewhere", {300, 0, 300, 700});
  // An item from the middle of the row, so both of its former neighbours stay in the content.
  engine::Transform* moved = list.content->GetChild(2);
  moved->SetParent(&elsewhere, false);
  ui.Step(5);
  // The list closes the gap from its own tail and nothing else happens.
  EXPECT_EQ(moved->Parent(), &elsewhere);
  // One more fill is allowed because the list may replace the item it lost.
  EXPECT_LE(list.filler->fills.size(), fills + 1);
}

// Which parts the scene gets, and the text expected in the log when Views is added to it.
struct SetUpCase {
  const char* name;
  const char* message;
  bool content, grid, fitter, filler;
};

class LoopListSetUp : public ::testing::TestWithParam<SetUpCase> {};

// Builds the scene by hand rather than with BuildLoopList, so that single parts can be left out.
TEST_P(LoopListSetUp, AMissingPartStopsTheSetUpWithItsMessage) {
  const SetUpCase& c = GetParam();
  UiHarness ui;
  engine::ui::RectTransform& root = ui.AddRect("List", {0, 0, 200, 200});
  if (c.content) {
    engine::ui::RectTransform& viewport = ui.AddRect("Viewport", {0, 0, 200, 200}, &root);
    engine::ui::RectTransform& content = ui.AddRect("Content", {0, 0, 200, 0}, &viewport);
    if (c.grid) content.GetSceneObject()->AddComponent<engine::ui::GridLayoutGroup>();
    if (c.fitter) content.GetSceneObject()->AddComponent<engine::ui::ContentSizeFitter>();
  }
  if (c.filler) root.GetSceneObject()->AddComponent<loop_list_testing::RecordingFiller>();
  LogWatch log;
  // Awake runs during this call, after the other parts are in place, so its message is already in
  // the log on the next line.
  Views* views = root.GetSceneObject()->AddComponent<Views>();
  EXPECT_EQ(log.Count(c.message), 1) << ::testing::PrintToString(log.lines);
  views->InitData(Items(3));
  // Init threw before it set m_ready, so InitData reports the failed set-up instead of using null
  // parts.
  EXPECT_EQ(log.Count("not set up"), 1);
}

// Each case lacks one part that Init asks for. In NoContent the grid and fitter flags have no
// effect, since both would sit on the absent content.
INSTANTIATE_TEST_SUITE_P(Cases, LoopListSetUp,
                         ::testing::Values(SetUpCase{"NoContent", "初始化content失败", false, false, false, true},
                                           SetUpCase{"NoGrid", "初始化GridLayoutGroup失败", true, false, true, true},
                                           SetUpCase{"NoFitter", "初始化contentSizeFitter失败", true, true, false, true},
                                           SetUpCase{"NoFiller", "未实现 设置数据接口", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case destroys or restarts something while a handler of the list is still on the stack, and
// the handler must return without touching what is gone.
TEST(LoopList, DestroyingTheListInsideItsCallbacksIsSafe) {
  enum class Where { DataEnd, SetDataOfItsItem, SetDataOfTheList, DataEndRestarts };
  for (Where where : {Where::DataEnd, Where::SetDataOfItsItem, Where::SetDataOfTheList, Where::DataEndRestarts}) {
    UiHarness ui;
    LoopList list = BuildLoopList(ui);
    // Kept as Refs because the raw pointers in `list` dangle once the list object is destroyed.
    engine::Ref<Views> views(list.views);
    engine::Ref<engine::SceneObject> listObject(list.views->GetSceneObject());
    int calls = 0;
    if (where == Where::DataEnd) {
      list.views->onMoveDataEnd = [&] { engine::DestroyImmediate(listObject.Get()); };
    } else if (where == Where::DataEndRestarts) {
      list.views->onMoveDataEnd = [&] {
        // The first call restarts with ids 10 and 11, the second with 20 and 21, and the third
        // does nothing, so the list rests on 20 and 21.
        if (++calls < 3) views->InitData(Items(2, 10 * calls));
      };
    } else {
      list.filler->onSetData = [&, where](engine::SceneObject& item, const LoopDataRef&) {
        // The first fill comes from InitData itself and passes; the second comes from a frame's
        // tail request, so the destruction happens inside OnAddLast.
        if (++calls == 2) engine::DestroyImmediate(where == Where::SetDataOfItsItem ? &item : listObject.Get());
      };
    }
    // Two items cover 100 of the 200, so the end of the data is soon reached. The item case gets
    // 20, so the list has data to go on with after its loss.
    list.views->InitData(Items(where == Where::SetDataOfItsItem ? 20 : 2));
    ui.Step(10);
    if (where == Where::DataEnd || where == Where::SetDataOfTheList) {
      EXPECT_FALSE(views);
    } else if (where == Where::DataEndRestarts) {
      EXPECT_EQ(ShownIds(list), (std::vector<int>{20, 21}));
    } else {
      // Losing one item must not take the list with it.
      EXPECT_TRUE(views);
    }
  }
}

// Destroys `target` the moment its own object is activated again.
class DestroyOnEnable : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> target;
  // Counts activations, so that the first one, when the component is added to an active object,
  // can be told from a later reuse.
  int enables = 0;

 protected:
  void OnEnable() override {
    if (++enables > 1 && target) engine::DestroyImmediate(target.Get());
  }
};

TEST(LoopList, APooledItemThatDestroysTheListWhenTakenStopsTheAdd) {
  UiHarness ui;
  LoopList list = BuildLoopList(ui);
  engine::ui::RectTransform& pooled = ui.AddRect("Pooled", {0, 0, 200, 50}, list.content);
  // The target is the list's own object. It is set after the first OnEnable has run, and InitData
  // then deactivates this child into the pool.
  pooled.GetSceneObject()->AddComponent<DestroyOnEnable>()->target = list.views->GetSceneObject();
  engine::Ref<Views> views(list.views);
  // GetChildItem activates the pooled child, whose OnEnable destroys the list. OnAddHead and then
  // StartUp see their dead `self` and return.
  list.views->InitData(Items(5));
  ui.Step(3);
  EXPECT_FALSE(views);
}

}  // namespace
