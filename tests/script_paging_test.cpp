// The paged and nested scroll views as the sample script drives them, on the real runtime.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/page_view.h"
#include "framework/ui/paging/scroll_rect_base.h"
#include "framework/ui/paging/scroll_rect_ex.h"
#include "tests/script_host_fixture.h"

namespace {

using engine::ui::RectTransform;

// Builds three scroll view hierarchies natively and lets the script's PagingProbe operate them: a
// pager with a list inside, a strip nested in an outer view, and a PageView over three sheets.
// Results come back as strings, and events the script heard are collected in a log that TakeLog
// returns. The steps of the single test build on each other, so their order matters.
class ScriptPagingTest : public ScriptHostTest {
 protected:
  // Returns the error text when the script fails, so the mismatch in the test shows what went
  // wrong.
  std::string Call(const char* method) {
    auto result = CallScript("HotFix_Project.PagingProbe", method);
    return result.Ok() ? std::get<std::string>(result.GetValue()) : result.Error()->Text();
  }

  // A rect of `size` (anchors together), or stretched over its parent.
  static RectTransform& Rect(const std::string& name, RectTransform* parent, engine::Vector2 size = {}) {
    engine::SceneObject* object = engine::SceneObject::Create(name);
    auto* rect = object->AddComponent<RectTransform>();
    if (parent) object->GetTransform()->SetParent(parent, false);
    // A zero size, the default, selects stretching: anchors from 0,0 to 1,1 with no size delta
    // make the rect as large as its parent, so each page of the 300 by 200 pager is 300 by 200
    // too.
    if (size == engine::Vector2{}) {
      rect->SetAnchorMin({0, 0});
      rect->SetAnchorMax({1, 1});
      rect->SetSizeDelta({0, 0});
    } else {
      rect->SetSizeDelta(size);
    }
    return *rect;
  }

  // Steps of a sixtieth of a second and no forced collection, unlike the fixture's Frame.
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Engine::Step(1.0 / 60);
  }
};

TEST_F(ScriptPagingTest, TheScriptReachesEveryPagingOperation) {
  LoadSample();
  RectTransform& pagerRect = Rect("Pager", nullptr, {300, 200});
  auto* pager = pagerRect.GetSceneObject()->AddComponent<ScrollRectBase>();
  // The pager keeps only its horizontal axis and the list inside it only its vertical one, so the
  // two scroll in different directions.
  pager->vertical = false;
  RectTransform& content = Rect("PagerContent", &pagerRect);
  pager->content = &content;
  for (int i = 0; i < 3; ++i) Rect("Page" + std::to_string(i), &content);
  RectTransform& list = Rect("List", &content);
  list.GetSceneObject()->AddComponent<ScrollRectBase>()->horizontal = false;
  auto* router = list.GetSceneObject()->AddComponent<MainUIScrollRectInsideCtrl>();

  RectTransform& outer = Rect("Outer", nullptr, {300, 200});
  outer.GetSceneObject()->AddComponent<engine::ui::ScrollRect>();
  RectTransform& strip = Rect("Strip", &outer);
  strip.GetSceneObject()->AddComponent<engine::ui::ScrollRect>();
  strip.GetSceneObject()->AddComponent<ScrollRectEx>();

  RectTransform& pagesRect = Rect("Pages", nullptr, {300, 200});
  auto* pagesScroll = pagesRect.GetSceneObject()->AddComponent<engine::ui::ScrollRect>();
  pagesScroll->vertical = false;
  RectTransform& pagesContent = Rect("PagesContent", &pagesRect, {300, 200});
  pagesScroll->content = &pagesContent;
  for (int i = 0; i < 3; ++i) Rect("Sheet" + std::to_string(i), &pagesContent, {300, 200});
  // Added last, when the scroll view already has its content and the three sheets.
  pagesRect.GetSceneObject()->AddComponent<PageView>();
  Frames(1);

  EXPECT_EQ(Call("Setup"), "True 3 300 600 25 | List Pager True False | Outer Strip True");
  // The router was never given a target here; it has to end up with the pager that encloses its
  // list.
  EXPECT_EQ(router->anotherScrollRect.Get(), pager);

  EXPECT_EQ(Call("Turn"), "2 1 False -1 False True");
  // Reading the log also empties it: the later read gives "finished 2;" alone, without these two
  // entries.
  EXPECT_EQ(Call("TakeLog"), "drag 2;end 2;");
  // 90 frames are 1.5 seconds of engine time, enough for the page turn to finish and report it.
  Frames(90);
  EXPECT_EQ(Call("Position"), "1 True");
  EXPECT_EQ(Call("TakeLog"), "finished 2;");

  engine::ui::PointerEventData click;
  // Called directly on the component, with no input system involved, to show that the click
  // reaches the script's handler.
  router->OnPointerClick(click);
  EXPECT_EQ(Call("TakeLog"), "click;");

  engine::ui::PointerEventData drag;
  drag.pointerId = 4;
  drag.position = {120, 80};
  drag.delta = {-12, 3.5f};
  // The distinct values show that no field is lost or swapped on the way: pointer 4, then the
  // delta -12,3.5, then the position 120,80.
  pager->OnDragInternal(drag);
  EXPECT_EQ(Call("TakeLog"), "moved 4 -12,3.5 at 120,80;");

  EXPECT_EQ(Call("Pages"), "0.5 2 3 8 0.5 0");
  EXPECT_EQ(Call("TakeLog"), "page 1;page 2;");
}

}  // namespace
