#pragma once
// Pointer handler interfaces that components implement, and ExecuteEvents, which delivers one
// kind of event to the handlers on a given object (or the nearest ancestor that has one).
// A handler is a component that derives from the interface; a behaviour that is not active
// and enabled does not receive events. An exception from a handler is logged and delivery
// goes on. Main thread only.

#include "engine/core/scene_object.h"
#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

class IPointerDownHandler {
 public:
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
 protected:
  ~IPointerDownHandler() = default;
};
class IPointerUpHandler {
 public:
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
 protected:
  ~IPointerUpHandler() = default;
};
class IPointerClickHandler {
 public:
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
 protected:
  ~IPointerClickHandler() = default;
};
// At the press, on the drag target, before any drag: a scroll rect stops gliding here.
class IInitializePotentialDragHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
 protected:
  ~IInitializePotentialDragHandler() = default;
};
class IBeginDragHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
 protected:
  ~IBeginDragHandler() = default;
};
class IDragHandler {
 public:
  virtual void OnDrag(PointerEventData& eventData) = 0;
 protected:
  ~IDragHandler() = default;
};
class IEndDragHandler {
 public:
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
 protected:
  ~IEndDragHandler() = default;
};
class IDropHandler {
 public:
  virtual void OnDrop(PointerEventData& eventData) = 0;
 protected:
  ~IDropHandler() = default;
};
class IScrollHandler {
 public:
  virtual void OnScroll(PointerEventData& eventData) = 0;
 protected:
  ~IScrollHandler() = default;
};

// The selected object hears when the selection moves away from it (an input field stops editing).
class IDeselectHandler {
 public:
  virtual void OnDeselect() = 0;
 protected:
  ~IDeselectHandler() = default;
};

enum class PointerEventKind {
  PointerDown,
  PointerUp,
  PointerClick,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  EndDrag,
  Drop,
  Scroll,
};

const char* PointerEventKindName(PointerEventKind kind);

struct ExecuteEvents {
  // Delivers to every handler of `kind` on `target` itself; false when it has none (or is
  // null, destroyed or inactive).
  static bool Execute(SceneObject* target, PointerEventData& eventData, PointerEventKind kind);
  // Whether `object` has an active handler of `kind`.
  static bool CanHandle(const SceneObject* object, PointerEventKind kind);
  // `start` or its nearest ancestor that can handle `kind`, or null.
  static SceneObject* GetEventHandler(SceneObject* start, PointerEventKind kind);
  // Executes on GetEventHandler(start, kind) and returns it (null when none).
  static SceneObject* ExecuteHierarchy(SceneObject* start, PointerEventData& eventData, PointerEventKind kind);
};

}  // namespace engine::ui
