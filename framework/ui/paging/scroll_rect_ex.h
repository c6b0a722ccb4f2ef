#pragma once
// ScrollRectEx: shares one drag between a plain scroll rect and the plain scroll rect it is
// nested in. It sits beside the inner one; the outer one begins and ends every gesture, and
// each drag step is decided anew: a sideways step (|dx| > |dy|) loses its vertical part and
// goes to the sideways scroll rect, any other step loses its horizontal part and goes to the
// other one; the one a step goes to is enabled and the other disabled. `isHorizontal` true
// means the outer one is the sideways one. Only the pointer that began a gesture is routed;
// disabled mid-gesture it ends the outer's drag and enables both. Nothing happens while the
// outer one is not set. Main thread only.

#include <optional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/scroll_rect.h"

class ScrollRectEx : public engine::Behaviour,
                     public engine::ui::IBeginDragHandler,
                     public engine::ui::IDragHandler,
                     public engine::ui::IEndDragHandler {
 public:
  engine::Ref<engine::ui::ScrollRect> anotherScrollRect;  // the outer one
  engine::Ref<engine::ui::ScrollRect> thisScrollRect;     // taken from this object at creation
  bool isHorizontal = false;

  void Init(engine::ui::ScrollRect* parentScroll) { anotherScrollRect = parentScroll; }

  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void EnableBoth();

  std::optional<int> m_pointerId;
  engine::ui::PointerEventData m_lastEvent;
};

const engine::TypeInfo& Reflect(engine::TypeTag<ScrollRectEx>);
