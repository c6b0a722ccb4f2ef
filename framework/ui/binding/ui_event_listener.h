#pragma once
// UIEventListener: forwards its scene object's six pointer and drag events to callbacks its
// owner assigns. With no callback set it still receives those events, so its object takes
// drags and presses away from the objects behind it. Each callback is called through a local
// copy, so it may reassign itself or destroy the object. Main thread only.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"

class UIEventListener : public engine::Behaviour,
                        public engine::ui::IBeginDragHandler,
                        public engine::ui::IDragHandler,
                        public engine::ui::IEndDragHandler,
                        public engine::ui::IPointerClickHandler,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IPointerUpHandler {
 public:
  using Callback = std::function<void(engine::ui::PointerEventData&)>;

  Callback EBeginDrag;
  Callback EOnDrag;
  Callback EOnEndDrag;
  Callback EOnPointerClick;
  Callback EOnPointerDown;
  Callback EOnPointerUp;

  // The listener on obj, added when it has none.
  static UIEventListener* Get(engine::SceneObject& obj);

  void OnBeginDrag(engine::ui::PointerEventData& eventData) override { Call(EBeginDrag, eventData); }
  void OnDrag(engine::ui::PointerEventData& eventData) override { Call(EOnDrag, eventData); }
  void OnEndDrag(engine::ui::PointerEventData& eventData) override { Call(EOnEndDrag, eventData); }
  void OnPointerClick(engine::ui::PointerEventData& eventData) override { Call(EOnPointerClick, eventData); }
  void OnPointerDown(engine::ui::PointerEventData& eventData) override { Call(EOnPointerDown, eventData); }
  void OnPointerUp(engine::ui::PointerEventData& eventData) override { Call(EOnPointerUp, eventData); }

 private:
  static void Call(const Callback& callback, engine::ui::PointerEventData& eventData) {
    if (!callback) return;
    Callback call = callback;
    call(eventData);
  }
};

const engine::TypeInfo& Reflect(engine::TypeTag<UIEventListener>);
// Makes the binding helpers' components known to templates.
void RegisterUiBindingTypes();
