/*
 * Adds page snapping to the engine's scroll rect by steering its normalised position. SetPageGrid
 * sets the page width and count, from which PagePosition derives each target. A drag end or an
 * animated SetPage then chooses currentPage and scrollendpos, and Update glides there until the
 * snap is marked finished. The Internal methods hold the drag logic, so a router can drive it
 * while the view's own handlers are switched off.
 */
#include "framework/ui/paging/scroll_rect_base.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ref.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

using engine::Vector2;
using engine::ui::PointerEventData;
using engine::ui::RectTransform;

void ScrollRectBase::SetUseDrag(bool value) {
  _usegrag = value;
  // OnEndDrag is ignored from now on, so a flag left true would keep OnUpdatePage from ever
  // snapping.
  if (!value) _dragging = false;
}

void ScrollRectBase::SetbDragging(bool value) {
  _dragging = value;
  if (value) _sendfinish = false;
}

// The inner max keeps the upper bound at 0 or more, as std::clamp requires; with no pages the
// result is 0.
int ScrollRectBase::ClampPage(int page) const { return std::clamp(page, 0, std::max(Page_Count - 1, 0)); }

float ScrollRectBase::PagePosition(int page) const {
  if (Page_Count < 2) return 0;
  // With five pages, page 3 rests at 0.25 * 3 = 0.75.
  return (1.0f / static_cast<float>(Page_Count - 1)) * static_cast<float>(page);
}

void ScrollRectBase::Report(const PageCallback& callback, int page) {
  // The argument refers to a member, so the copy keeps the callable alive if it replaces itself or
  // destroys the view.
  const PageCallback local = callback;
  if (local) local(page);
}

void ScrollRectBase::SetPageGrid(RectTransform& grid, int count) {
  UsePage = true;
  if (horizontal) {
    // The rect's own width: its size delta is the width only while its anchors coincide.
    if (const auto* own = dynamic_cast<const RectTransform*>(GetTransform())) Page_PerOne = own->GetRect().width;
  } else {
    engine::Log::Warning("ScrollRectBase: page mode snaps only a horizontal scroll rect; the pages of this one never finish",
                         GetSceneObject()->Path());
  }
  Page_Count = std::max(count, 0);
  // Three pages of 300 give 600. As a size delta on a stretched content this makes it 900 wide,
  // and the pages sit at -300, 0 and 300 from its centre. Each page's delta of -600 brings it back
  // to 300.
  AllWidth = Page_PerOne * static_cast<float>(std::max(Page_Count - 1, 0));
  // A new, smaller count may have removed the page that was current.
  currentPage = ClampPage(currentPage);
  UpdateScrollEndPos();
  if (RectTransform* c = content.Get()) c->SetSizeDelta({AllWidth, 0});
  for (int i = 0, n = grid.ChildCount(); i < n; ++i) {
    auto* page = dynamic_cast<RectTransform*>(grid.GetChild(i));
    if (page == nullptr) continue;
    page->SetAnchoredPosition({Page_PerOne * static_cast<float>(i) - AllWidth * 0.5f, 0});
    page->SetSizeDelta({-AllWidth, 0});
  }
}

void ScrollRectBase::SetPage(int page, bool animate, std::function<void()> onFinish) {
  page = ClampPage(page);
  // Returns before onFinish is stored, so a callback passed for the current page is dropped.
  if (page == currentPage) return;
  mPageAniFinish = std::move(onFinish);
  currentPage = page;
  if (animate) {
    // Clearing both flags makes OnUpdatePage start a new snap.
    _sendfinish = false;
    bUpdateEnd = false;
  } else if (horizontal) {
    StopMovement();
    SetHorizontalNormalizedPosition(PagePosition(page));
  }
  // Written before the callbacks, because DragPage may call SetPage and choose another target.
  scrollendpos = PagePosition(page);
  const engine::Ref<ScrollRectBase> self(this);  // DragPage may destroy this view
  Report(DragPage, page);
  if (self) Report(EndDragItem, page);
}

void ScrollRectBase::OnBeginDrag(PointerEventData& eventData) {
  if (_usegrag) OnBeginDragInternal(eventData);
}
void ScrollRectBase::OnDrag(PointerEventData& eventData) {
  if (_usegrag) OnDragInternal(eventData);
}
void ScrollRectBase::OnEndDrag(PointerEventData& eventData) {
  if (_usegrag) OnEndDragInternal(eventData);
}

void ScrollRectBase::OnBeginDragInternal(PointerEventData& eventData) {
  ScrollRect::OnBeginDrag(eventData);
  if (!UsePage) return;
  _dragging = true;
  _sendfinish = false;
  BeginDragPos = eventData.position.x;
}

void ScrollRectBase::OnDragInternal(PointerEventData& eventData) {
  ScrollRect::OnDrag(eventData);
  // Overwritten on each move, so at the end of the drag it holds only the last step.
  if (UsePage) speed = eventData.delta.x;
  const DragCallback local = Drag;
  if (local) local(eventData);
}

void ScrollRectBase::OnEndDragInternal(PointerEventData& eventData) {
  ScrollRect::OnEndDrag(eventData);
  if (UsePage) OnEndDragPage(eventData);
}

void ScrollRectBase::OnEndDragPage(PointerEventData& eventData) {
  EndDragPos = eventData.position.x;
  // Positive when the pointer went left, which leads to the next page. A 60 px drag left whose
  // last step was 25 px turns the page, since 25 exceeds the default SpeedCritical of 20.
  const float moved = BeginDragPos - EndDragPos;
  // The direction comes from the whole drag; the last step only says whether it was a flick.
  if (std::fabs(speed) > SpeedCritical || std::fabs(moved) > PAGE_TURN_DISTANCE)
    currentPage = ClampPage(currentPage + (moved < 0 ? -1 : 1));
  // Left true from the last snap, it would report this one as finished on its first frame.
  bUpdateEnd = false;
  _dragging = false;
  speed = 0;
  BeginDragPos = EndDragPos = 0;
  UpdateScrollEndPos();
  StopMovement();
  // Comes last because the callback may start another page change or destroy the view.
  Report(EndDragItem, currentPage);
}

void ScrollRectBase::Update() {
  if (UsePage) OnUpdatePage();
}

void ScrollRectBase::OnUpdatePage() {
  if (_dragging || _sendfinish) return;
  if (horizontal) {
    StopMovement();
    const float position = HorizontalNormalizedPosition();
    // At 60 frames per second this covers a quarter of the remaining distance each frame. The
    // clamp stops a frame longer than 1/15 s from overshooting.
    const float step = std::clamp(static_cast<float>(engine::Time::deltaTime()) * 15.0f, 0.0f, 1.0f);
    const float moved = position + (scrollendpos - position) * step;
    // SetPageGrid made this size delta equal to the hidden width, so the product below is the
    // distance left in pixels. Under 2 px the content lands exactly on the target, which the
    // shrinking steps alone would only approach. With one page it is 0, so the snap ends at once.
    const float contentWidth = content ? content->SizeDelta().x : 0.0f;
    if (std::fabs(moved - scrollendpos) * contentWidth < 2) {
      SetHorizontalNormalizedPosition(scrollendpos);
      bUpdateEnd = true;
    } else {
      SetHorizontalNormalizedPosition(moved);
    }
  }
  if (!bUpdateEnd) return;
  // Set before the callback, so that a SetPage inside it can clear the flag and start the next
  // glide.
  _sendfinish = true;
  const std::function<void()> finish = mPageAniFinish;
  if (finish) finish();
}

const engine::TypeInfo& Reflect(engine::TypeTag<ScrollRectBase>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<ScrollRectBase>("ScrollRectBase")
                                            .Base<engine::ui::ScrollRect>()
                                            .Field("UsePage", &ScrollRectBase::UsePage)
                                            .Field("_usegrag", &ScrollRectBase::_usegrag)
                                            .Field("SpeedCritical", &ScrollRectBase::SpeedCritical)
                                            .Field("Page_PerOne", &ScrollRectBase::Page_PerOne)
                                            .Field("Page_Count", &ScrollRectBase::Page_Count)
                                            .Field("AllWidth", &ScrollRectBase::AllWidth)
                                            .Field("currentPage", &ScrollRectBase::currentPage)
                                            .Field("scrollendpos", &ScrollRectBase::scrollendpos)
                                            .Register();
  return type;
}
