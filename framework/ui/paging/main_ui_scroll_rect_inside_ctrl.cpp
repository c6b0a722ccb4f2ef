/*
 * Routes a drag by means of the two views' enabled flags: the first OnDrag sets them from its
 * delta, and Taker reads them back to pick the receiver. The view that got the begin is kept in
 * m_began, so OnEndDrag and OnDisable end that same view whatever the flags say by then. Both
 * clear the gesture state before they call out.
 */
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"

#include <cmath>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "framework/ui/paging/drag_direction.h"

using engine::ui::PointerEventData;

void MainUIScrollRectInsideCtrl::Awake() {
  thisScrollRect = GetSceneObject()->GetComponent<ScrollRectBase>();
  if (ScrollRectBase* inner = thisScrollRect.Get()) inner->SetUseDrag(false);
}

bool MainUIScrollRectInsideCtrl::OuterAcceptsDrags() const {
  const ScrollRectBase* outer = anotherScrollRect.Get();
  return outer != nullptr && outer->UseDrag();
}

ScrollRectBase* MainUIScrollRectInsideCtrl::Taker() const {
  ScrollRectBase* inner = thisScrollRect.Get();
  if (inner != nullptr && inner->Enabled()) return inner;
  return anotherScrollRect.Get();
}

void MainUIScrollRectInsideCtrl::OnBeginDrag(PointerEventData& eventData) {
  if (!OuterAcceptsDrags() || m_pointerId) return;
  m_pointerId = eventData.pointerId;
  bFirstDrag = true;
  m_began = nullptr;
  // Kept up to date because OnDisable gets no event of its own to end the drag with.
  m_lastEvent = eventData;
  anotherScrollRect->SetEnabled(false);
}

void MainUIScrollRectInsideCtrl::OnDrag(PointerEventData& eventData) {
  if (!OuterAcceptsDrags() || m_pointerId != eventData.pointerId) return;
  m_lastEvent = eventData;
  ScrollRectBase* inner = thisScrollRect.Get();
  ScrollRectBase* outer = anotherScrollRect.Get();
  if (bFirstDrag) {
    const bool sideways = IsSideways(eventData.delta);
    // With thisIsUpAndDown true, a delta of (-12, 0) is sideways, so the inner gets false and the
    // outer true; (0, 12) gives the reverse.
    if (inner) inner->SetEnabled(sideways != thisIsUpAndDown);
    outer->SetEnabled(sideways == thisIsUpAndDown);
  }
  ScrollRectBase* taker = Taker();
  if (taker == nullptr) return;
  const engine::Ref<MainUIScrollRectInsideCtrl> self(this);  // a drag callback may destroy this router
  if (bFirstDrag) {
    bFirstDrag = false;
    m_began = taker;
    taker->OnBeginDragInternal(eventData);
    if (!self) return;
    // Looked up again because the begin callback may have destroyed the view that the old pointer
    // names.
    taker = Taker();
    if (taker == nullptr) return;
  }
  taker->OnDragInternal(eventData);
}

void MainUIScrollRectInsideCtrl::OnEndDrag(PointerEventData& eventData) {
  // An empty m_pointerId differs from every id, so an end with no routed gesture stops here too.
  if (m_pointerId != eventData.pointerId) return;
  // The one that began is ended even when the outer has gone or stopped taking drags since.
  ScrollRectBase* taker = m_began.Get();
  EndGesture();
  // Ended after the state is reset: the page callbacks it runs may start a new gesture.
  if (taker) taker->OnEndDragInternal(eventData);
}

void MainUIScrollRectInsideCtrl::EndGesture() {
  m_pointerId.reset();
  m_began = nullptr;
  bFirstDrag = true;
  if (ScrollRectBase* inner = thisScrollRect.Get()) inner->SetEnabled(true);
  if (ScrollRectBase* outer = anotherScrollRect.Get()) outer->SetEnabled(true);
}

void MainUIScrollRectInsideCtrl::OnDisable() {
  if (!m_pointerId) return;
  ScrollRectBase* taker = m_began.Get();
  EndGesture();
  if (taker) taker->OnEndDragInternal(m_lastEvent);
}

void MainUIScrollRectInsideCtrl::OnPointerClick(PointerEventData&) {
  // Called through a copy, so a handler that replaces Event_OnClick or destroys this router does
  // not destroy the function it is running in.
  const std::function<void()> local = Event_OnClick;
  if (local) local();
}

const engine::TypeInfo& Reflect(engine::TypeTag<MainUIScrollRectInsideCtrl>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<MainUIScrollRectInsideCtrl>("MainUIScrollRectInsideCtrl")
          .Base<engine::Behaviour>()
          .Field("anotherScrollRect", &MainUIScrollRectInsideCtrl::anotherScrollRect)
          .Field("thisIsUpAndDown", &MainUIScrollRectInsideCtrl::thisIsUpAndDown)
          .Field("thisScrollRect", &MainUIScrollRectInsideCtrl::thisScrollRect)
          .Field("bFirstDrag", &MainUIScrollRectInsideCtrl::bFirstDrag)
          .Register();
  return type;
}
