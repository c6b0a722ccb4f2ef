/*
 * Turns a scroll rect's continuous position into separate pages. Start fills posList, and
 * OnEndDrag and pageTo both pick from it, so until then neither has a page to go to. OnEndDrag
 * only chooses a target; Update moves the content there while isDrag and stopMove are both false.
 * Page changes go through ChangePage, which writes currentPageIndex and then calls OnPageChanged.
 */
#include "framework/ui/paging/page_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

using engine::ui::PointerEventData;
using engine::ui::RectTransform;

void PageView::Start() {
  rect = GetSceneObject()->GetComponent<engine::ui::ScrollRect>();
  const auto* own = dynamic_cast<const RectTransform*>(GetTransform());
  if (!rect || own == nullptr) return;
  if (!content) content = rect->content;
  const engine::ui::Rect view = own->GetRect();
  // Must run before the scrolled width is read below, which is this same content unless content
  // was set to another.
  if (RectTransform* pages = content.Get())
    pages->SetSizeDelta({view.width * static_cast<float>(pages->ChildCount()), view.height});
  posList.clear();
  RectTransform* scrolled = rect->content.Get();
  if (scrolled == nullptr) return;
  // With one page nothing is hidden: that page rests at 0 rather than dividing by zero.
  const float hidden = scrolled->GetRect().width - view.width;
  // Three 300-wide pages hide 600 px of the content, so they rest at 0, 0.5 and 1.
  for (int i = 0, n = scrolled->ChildCount(); i < n; ++i)
    posList.push_back(hidden > 0 ? view.width * static_cast<float>(i) / hidden : 0.0f);
}

void PageView::OnBeginDrag(PointerEventData&) {
  isDrag = true;
  if (rect) startDragHorizontal = rect->HorizontalNormalizedPosition();
}

void PageView::OnEndDrag(PointerEventData&) {
  isDrag = false;
  if (!rect || posList.empty()) return;
  const float position = rect->HorizontalNormalizedPosition();
  // At sensitivity 1, a drag from 0 to 0.17 projects to 0.33, nearer to 0.5 than to 0.
  const float projected = std::clamp(position + (position - startDragHorizontal) * sensitivity, 0.0f, 1.0f);
  int page = 0;
  // The strict comparison keeps the lower page on a tie.
  for (int i = 1; i < static_cast<int>(posList.size()); ++i)
    if (std::fabs(posList[i] - projected) < std::fabs(posList[page] - projected)) page = i;
  targethorizontal = posList[page];
  startTime = 0;
  stopMove = false;
  rect->StopMovement();  // the glide alone moves the content from here
  ChangePage(page);
}

void PageView::Update() {
  if (isDrag || stopMove || !rect) return;
  startTime += engine::Time::deltaTime();
  const float t = startTime * smooting;
  const float position = rect->HorizontalNormalizedPosition();
  // Interpolates from the current position, so the share of the remaining distance covered grows
  // each frame.
  rect->SetHorizontalNormalizedPosition(t >= 1 ? targethorizontal : position + std::clamp(t, 0.0f, 1.0f) * (targethorizontal - position));
  if (t >= 1) stopMove = true;
}

void PageView::pageTo(int index) {
  if (index < 0 || index >= static_cast<int>(posList.size()) || !rect) {
    engine::Log::Warning("页码不存在", GetSceneObject()->Path());
    return;
  }
  // Without this, a running glide would pull the content back to targethorizontal.
  stopMove = true;
  rect->StopMovement();
  rect->SetHorizontalNormalizedPosition(posList[index]);
  ChangePage(index);
}

void PageView::SetPageIndex(int index) { ChangePage(index); }

void PageView::ChangePage(int index) {
  if (index == currentPageIndex) return;
  currentPageIndex = index;
  // The copy keeps the callable alive if the handler replaces OnPageChanged or destroys this view.
  const std::function<void(int)> local = OnPageChanged;
  if (local) local(index);
}

const engine::TypeInfo& Reflect(engine::TypeTag<PageView>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<PageView>("PageView")
                                            .Base<engine::Behaviour>()
                                            .Field("content", &PageView::content)
                                            .Field("smooting", &PageView::smooting)
                                            .Field("sensitivity", &PageView::sensitivity)
                                            .Register();
  return type;
}
