// A nested pager carried by an object template: the components, their fields and the router's
// reference to the outer view survive instantiation and work under pointers.

#include <gtest/gtest.h>

#include "engine/core/object_template.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/paging_test_util.h"
#include "framework/ui/paging/paging_types.h"

namespace {

using namespace paging_test;

// Anchors at opposite corners with a zero size delta make a rect fill its parent.
constexpr const char* STRETCH = R"({"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})";

// Content holds List and two plain pages, three children in all. References are paths from the
// root, and the empty one names the root itself, which is how the router inside List reaches the
// outer view. Rows is 800 high in a 200 high list, so the list has something to scroll.
std::string PagerTemplate() {
  const std::string page = std::string(R"({"name": "Page", "components": [)") + STRETCH + R"(, {"type": "engine.ui.Image"}]})";
  return std::string(R"({"template": 1, "root": {"name": "Pager", "components": [
    {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                   "anchoredPosition": [100, 200], "sizeDelta": [300, 200]}},
    {"type": "engine.ui.Image"},
    {"type": "ScrollRectBase", "fields": {"content": {"ref": "Content", "component": "engine.ui.RectTransform"},
                                          "vertical": false, "SpeedCritical": 30}}],
   "children": [{"name": "Content", "components": [)") +
         STRETCH + R"(], "children": [
     {"name": "List", "components": [)" +
         STRETCH + R"(, {"type": "engine.ui.Image"},
        {"type": "ScrollRectBase", "fields": {"content": {"ref": "Content/List/Rows", "component": "engine.ui.RectTransform"},
                                              "horizontal": false}},
        {"type": "MainUIScrollRectInsideCtrl", "fields": {
          "anotherScrollRect": {"ref": "", "component": "ScrollRectBase"}, "thisIsUpAndDown": true}}],
      "children": [{"name": "Rows", "components": [{"type": "engine.ui.RectTransform",
        "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 800]}}]}]},
     )" + page + "," + page + "]}]}}";
}

TEST(PagingTemplateTest, ANestedPagerFromATemplateRoutesAndTurns) {
  UiHarness ui;
  // Has to precede instantiation, because the template names these components by their registered
  // type names.
  RegisterPagingTypes();
  ui.Events().pixelDragThreshold = 0;
  auto parsed = engine::ObjectTemplate::ParseText(PagerTemplate());
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  auto made = engine::Instantiate(*parsed, &ui.Root());
  ASSERT_TRUE(made.Ok()) << made.Error();
  auto* pager = (*made)->GetComponent<ScrollRectBase>();
  ASSERT_NE(pager, nullptr);
  // The default is 20, so 30 can only have come from the template.
  EXPECT_EQ(pager->SpeedCritical, 30);
  auto* router = (*made)->GetComponentInChildren<MainUIScrollRectInsideCtrl>();
  ASSERT_NE(router, nullptr);
  EXPECT_EQ(router->anotherScrollRect.Get(), pager);
  ASSERT_NE(router->thisScrollRect.Get(), nullptr);
  // The list ignores its own drag events, leaving the router to decide which view a drag moves.
  EXPECT_FALSE(router->thisScrollRect->UseDrag());
  ui.Step();
  // The count of 3 is List plus the two pages; SetPageGrid needs the view's width, hence the step
  // before it.
  pager->SetPageGrid(*pager->content, 3);
  ui.Step(60);

  const Vector2 press{250, 300};
  // Even measured from the first point, 15 px in, the drag covers 405 px, past the 400 px turning
  // distance. The last step of 220 px also exceeds SpeedCritical.
  Gesture(ui, press, {press + Vector2{-15, 0}, press + Vector2{-200, 0}, press + Vector2{-420, 0}});
  EXPECT_EQ(pager->currentPage, 1) << "a sideways drag on the list turns the pager";
}

}  // namespace
