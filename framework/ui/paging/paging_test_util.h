#pragma once
// Builders and gestures for the paging tests and the sample screen: pagers laid out the way
// the game's templates lay them out (view, content and pages stretched, centred pivots), and
// drags given point by point so each test controls the exact begin point and last step.

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "framework/ui/paging/scroll_rect_base.h"

namespace paging_test {

using engine::Vector2;
using engine::testing::UiHarness;
using engine::ui::RectTransform;

inline void Stretch(RectTransform& rect) {
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({1, 1});
  rect.SetPivot({0.5f, 0.5f});
  rect.SetSizeDelta({0, 0});
  rect.SetAnchoredPosition({0, 0});
}

inline engine::Color PageColor(int i) {
  static const engine::Color colors[] = {{0.85f, 0.33f, 0.31f, 1}, {0.30f, 0.62f, 0.86f, 1}, {0.40f, 0.75f, 0.42f, 1},
                                         {0.93f, 0.72f, 0.25f, 1}, {0.62f, 0.45f, 0.82f, 1}};
  return colors[i % 5];
}

// A view of `frame` (stretched over a frame rect, so its size delta is not its width) with a
// content and `pages` stretched pages named "Page0"…, not yet in page mode.
struct Pager {
  ScrollRectBase* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<RectTransform*> pages;
};

inline Pager AddPagerView(UiHarness& ui, const std::string& name, engine::ui::Rect frame, int pages,
                          RectTransform* parent = nullptr) {
  RectTransform& holder = ui.AddRect(name + "Frame", frame, parent);
  engine::ui::Image& view = ui.AddImage(name, {0, 0, frame.width, frame.height}, &holder, {0.16f, 0.17f, 0.2f, 1});
  Stretch(*view.GetRectTransform());
  view.GetSceneObject()->AddComponent<engine::ui::RectMask2D>();
  Pager pager;
  pager.scroll = view.GetSceneObject()->AddComponent<ScrollRectBase>();
  pager.scroll->vertical = false;
  pager.content = &ui.AddRect("Content", {0, 0, frame.width, frame.height}, view.GetRectTransform());
  Stretch(*pager.content);
  pager.scroll->content = pager.content;
  for (int i = 0; i < pages; ++i) {
    engine::ui::Image& page = ui.AddImage("Page" + std::to_string(i), {0, 0, frame.width, frame.height}, pager.content, PageColor(i));
    Stretch(*page.GetRectTransform());
    pager.pages.push_back(page.GetRectTransform());
  }
  return pager;
}

// A pager in page mode over its pages, settled on page 0.
inline Pager AddPager(UiHarness& ui, const std::string& name, engine::ui::Rect frame, int pages,
                      RectTransform* parent = nullptr) {
  Pager pager = AddPagerView(ui, name, frame, pages, parent);
  ui.Step();
  pager.scroll->SetPageGrid(*pager.content, pages);
  ui.Step(60);
  return pager;
}

// Down at `press`, a move to each point in turn (one frame each), up at the last one.
inline void Gesture(UiHarness& ui, Vector2 press, const std::vector<Vector2>& points, int id = 0) {
  ui.Down(id, press);
  for (Vector2 p : points) ui.Move(id, p);
  ui.Up(id, points.empty() ? press : points.back());
}

// Frames until the pager's snap has finished (at most `limit`); false when it never does.
inline bool SettlePage(UiHarness& ui, const ScrollRectBase& scroll, int limit = 240) {
  for (int i = 0; i < limit && !scroll.bSendFinish(); ++i) ui.Step();
  return scroll.bSendFinish();
}

struct LogCapture {
  std::vector<std::string> warnings, errors;
  engine::Log::SubscriptionId id =
      engine::Log::SubscribeMainThread([this](const std::string& text, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Warning) warnings.push_back(text);
        if (type == engine::LogType::Error || type == engine::LogType::Exception) errors.push_back(text);
      });
  ~LogCapture() { engine::Log::Unsubscribe(id); }
};

}  // namespace paging_test
