#pragma once
// Components that handle pointer events and write down what they received, so tests read the
// sequence an object saw ("down up click"). PressRecorder takes down, up and click;
// DragRecorder begin-drag, drag, end-drag and drop. They are split because handling an event
// kind changes routing (a drag handler becomes the drag target).

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

namespace engine::testing {

class EventLog {
 public:
  struct Entry {
    ui::PointerEventKind kind;
    int pointerId = 0;
    Vector2 position;  // screen pixels
    Vector2 delta;
    bool hasRaycast = false;  // the event carried a current raycast result
  };

  std::vector<Entry> entries;

  // The kinds received, space separated: "down up click".
  std::string Kinds() const;
  int Count(ui::PointerEventKind kind) const;
  // The last entry of that kind; throws std::out_of_range when there is none.
  const Entry& Last(ui::PointerEventKind kind) const;
  void Clear() { entries.clear(); }

 protected:
  void Record(ui::PointerEventKind kind, const ui::PointerEventData& e);
};

class PressRecorder : public Behaviour,
                      public EventLog,
                      public ui::IPointerDownHandler,
                      public ui::IPointerUpHandler,
                      public ui::IPointerClickHandler {
 public:
  void OnPointerDown(ui::PointerEventData& e) override { Record(ui::PointerEventKind::PointerDown, e); }
  void OnPointerUp(ui::PointerEventData& e) override { Record(ui::PointerEventKind::PointerUp, e); }
  void OnPointerClick(ui::PointerEventData& e) override { Record(ui::PointerEventKind::PointerClick, e); }
};

class DragRecorder : public Behaviour,
                     public EventLog,
                     public ui::IBeginDragHandler,
                     public ui::IDragHandler,
                     public ui::IEndDragHandler,
                     public ui::IDropHandler {
 public:
  void OnBeginDrag(ui::PointerEventData& e) override { Record(ui::PointerEventKind::BeginDrag, e); }
  void OnDrag(ui::PointerEventData& e) override { Record(ui::PointerEventKind::Drag, e); }
  void OnEndDrag(ui::PointerEventData& e) override { Record(ui::PointerEventKind::EndDrag, e); }
  void OnDrop(ui::PointerEventData& e) override { Record(ui::PointerEventKind::Drop, e); }
};

}  // namespace engine::testing
