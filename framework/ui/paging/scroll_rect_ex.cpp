/*
 * Routes the drag events of one pointer between two nested scroll rects. OnBeginDrag stores the
 * pointer's id, OnDrag and OnEndDrag compare against it, and OnEndDrag or OnDisable clears it.
 * OnDrag picks the taker for every step and leaves the other rect disabled, so both ways of ending
 * a gesture must enable the two again.
 */
#include "framework/ui/paging/scroll_rect_ex.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "framework/ui/paging/drag_direction.h"

using engine::ui::PointerEventData;
using engine::ui::ScrollRect;

void ScrollRectEx::Awake() { thisScrollRect = GetSceneObject()->GetComponent<ScrollRect>(); }

void ScrollRectEx::OnBeginDrag(PointerEventData& eventData) {
  ScrollRect* outer = anotherScrollRect.Get();
  if (outer == nullptr || m_pointerId) return;
  m_pointerId = eventData.pointerId;
  m_lastEvent = eventData;
  outer->OnBeginDrag(eventData);
}

void ScrollRectEx::OnDrag(PointerEventData& eventData) {
  ScrollRect* outer = anotherScrollRect.Get();
  if (outer == nullptr || m_pointerId != eventData.pointerId) return;
  // Copied before one axis of the delta is zeroed; OnDisable, which gets no event of its own,
  // hands this copy to the outer rect.
  m_lastEvent = eventData;
  ScrollRect* inner = thisScrollRect.Get();
  // A delta of (5, 3) is sideways: with isHorizontal false outerTakes is false, so the inner rect
  // is enabled and gets (5, 0).
  const bool sideways = IsSideways(eventData.delta);
  // The sideways scroll rect is the outer one when isHorizontal, else this one.
  const bool outerTakes = sideways == isHorizontal;
  if (sideways) {
    eventData.delta.y = 0;
  } else {
    eventData.delta.x = 0;
  }
  if (inner) inner->SetEnabled(!outerTakes);
  outer->SetEnabled(outerTakes);
  if (ScrollRect* taker = outerTakes ? outer : inner) taker->OnDrag(eventData);
}

void ScrollRectEx::OnEndDrag(PointerEventData& eventData) {
  if (m_pointerId != eventData.pointerId) return;
  m_pointerId.reset();
  // Ending the outer drag may run callbacks that destroy this component; the Ref then reads null
  // and no member is touched.
  const engine::Ref<ScrollRectEx> self(this);
  if (ScrollRect* outer = anotherScrollRect.Get()) outer->OnEndDrag(eventData);
  if (self) EnableBoth();
}

void ScrollRectEx::EnableBoth() {
  if (ScrollRect* inner = thisScrollRect.Get()) inner->SetEnabled(true);
  if (ScrollRect* outer = anotherScrollRect.Get()) outer->SetEnabled(true);
}

void ScrollRectEx::OnDisable() {
  if (!m_pointerId) return;
  m_pointerId.reset();
  EnableBoth();
  if (ScrollRect* outer = anotherScrollRect.Get()) outer->OnEndDrag(m_lastEvent);
}

const engine::TypeInfo& Reflect(engine::TypeTag<ScrollRectEx>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<ScrollRectEx>("ScrollRectEx")
                                            .Base<engine::Behaviour>()
                                            .Field("anotherScrollRect", &ScrollRectEx::anotherScrollRect)
                                            .Field("thisScrollRect", &ScrollRectEx::thisScrollRect)
                                            .Field("isHorizontal", &ScrollRectEx::isHorizontal)
                                            .Register();
  return type;
}
