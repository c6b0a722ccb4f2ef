#pragma once
// MainUIScrollRectInsideCtrl: shares one drag between a ScrollRectBase and the ScrollRectBase
// it is nested in, which scrolls the other way. It sits beside the inner one and takes its
// drags (at creation it turns the inner's UseDrag off, so the engine never delivers a drag to
// the inner a second time). The first movement of each gesture decides: sideways
// (|dx| > |dy|; exactly 45 degrees and a zero delta stay vertical) goes to whichever of the
// two scrolls sideways, anything else to the vertical one; that one gets the begin, every drag
// and the end. Only the pointer that began a gesture is routed; a cancelled gesture ends like
// a released one, and a router disabled mid-gesture ends the drag it routed and enables both
// again. Nothing happens while the outer one is missing or refuses drags at the begin.
// Main thread only.

#include <functional>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "framework/ui/paging/scroll_rect_base.h"

class MainUIScrollRectInsideCtrl : public engine::Behaviour,
                                   public engine::ui::IBeginDragHandler,
                                   public engine::ui::IDragHandler,
                                   public engine::ui::IEndDragHandler,
                                   public engine::ui::IPointerClickHandler {
 public:
  engine::Ref<ScrollRectBase> anotherScrollRect;  // the outer one
  bool thisIsUpAndDown = true;                    // the inner one scrolls vertically
  std::function<void()> Event_OnClick;
  engine::Ref<ScrollRectBase> thisScrollRect;  // taken from this object at creation
  bool bFirstDrag = true;

  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  bool OuterAcceptsDrags() const;
  ScrollRectBase* Taker() const;  // the inner one if it is enabled, else the outer one
  void EndGesture();              // both enabled again, ready for the next first drag

  std::optional<int> m_pointerId;      // the pointer whose gesture is routed
  engine::Ref<ScrollRectBase> m_began;  // the view that took this gesture's begin
  engine::ui::PointerEventData m_lastEvent;
};

const engine::TypeInfo& Reflect(engine::TypeTag<MainUIScrollRectInsideCtrl>);
