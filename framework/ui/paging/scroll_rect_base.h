#pragma once
// ScrollRectBase: a scroll rect with an optional page mode. SetPageGrid lays the grid's
// children side by side, one view width each; a drag then ends on the previous, the same or the
// next page (by drag distance and flick speed) and the content glides there.
//
// Page mode states: dragging (`_dragging`, no snap), snapping (neither flag: the position
// glides towards `scrollendpos` in Update) and finished (`_sendfinish`). The snap stops the
// scroll rect's inertia so the two never fight. Fewer than two pages rest at position 0, and
// SetPage clamps into 0 … Page_Count − 1. Only a horizontal scroll rect snaps; a vertical one in
// page mode never finishes (SetPageGrid warns once).
//
// Callbacks are called through a local copy after every field they report is written, so a
// callback may call SetPage (a finish callback may chain the next page) or replace itself.
// Main thread only.

#include <functional>

#include "engine/core/reflection.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

class ScrollRectBase : public engine::ui::ScrollRect {
 public:
  using PageCallback = std::function<void(int)>;
  using DragCallback = std::function<void(engine::ui::PointerEventData&)>;

  PageCallback DragPage;     // the new page, when SetPage changes it
  DragCallback Drag;         // every drag movement
  PageCallback EndDragItem;  // the page at the end of every paged drag and every SetPage
  bool UsePage = false;
  bool _usegrag = true;
  float SpeedCritical = 20;  // flick threshold: screen pixels of x movement in the last drag step
  float Page_PerOne = 0;
  int Page_Count = 0;
  float AllWidth = 0;
  bool _dragging = false;
  bool _sendfinish = false;
  bool bUpdateEnd = false;
  float speed = 0;
  int currentPage = 0;
  float scrollendpos = 0;
  std::function<void()> mPageAniFinish;
  float BeginDragPos = 0;  // screen pixels
  float EndDragPos = 0;

  // A drag turns the page beyond this many screen pixels, whatever its last step.
  static constexpr float PAGE_TURN_DISTANCE = 400;

  bool UseDrag() const { return _usegrag; }
  void SetUseDrag(bool value);  // false also ends a paged drag
  bool bDragging() const { return _dragging; }
  void SetbDragging(bool value);  // true also clears _sendfinish
  bool bSendFinish() const { return _sendfinish; }
  void SetbSendFinish(bool value) { _sendfinish = value; }

  // Page mode over grid's children (stretched horizontally over the content, centred pivots).
  void SetPageGrid(engine::ui::RectTransform& grid, int count);
  // Goes to page (clamped); nothing when it is already the current page.
  void SetPage(int page, bool animate, std::function<void()> onFinish = {});
  static int GetNextPage(int currentindex, bool left) { return left ? currentindex - 1 : currentindex + 1; }
  void SetDragPageEvent(PageCallback callback) { DragPage = std::move(callback); }
  void SetDragEvent(DragCallback callback) { Drag = std::move(callback); }
  void SetEndDragItem(PageCallback callback) { EndDragItem = std::move(callback); }
  void UpdateScrollEndPos() { scrollendpos = PagePosition(currentPage); }
  // The normalised horizontal position of page (0 with fewer than two pages).
  float PagePosition(int page) const;

  // The engine's drag handlers, ignored while UseDrag is false.
  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;
  // What routers call directly, whatever UseDrag says.
  void OnBeginDragInternal(engine::ui::PointerEventData& eventData);
  void OnDragInternal(engine::ui::PointerEventData& eventData);
  void OnEndDragInternal(engine::ui::PointerEventData& eventData);

 protected:
  void Update() override;

 private:
  void OnEndDragPage(engine::ui::PointerEventData& eventData);
  void OnUpdatePage();
  int ClampPage(int page) const;
  void Report(const PageCallback& callback, int page);
};

const engine::TypeInfo& Reflect(engine::TypeTag<ScrollRectBase>);
