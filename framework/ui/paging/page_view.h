#pragma once
// PageView: a horizontal pager over a plain scroll rect beside it. On its first frame it sizes
// the content to one view width per page and computes each page's normalised position; after
// a drag it glides (1/`smooting` seconds, ending exactly on the target) to the page nearest to
// where the drag, projected by `sensitivity`, would end, and reports page changes through
// OnPageChanged after its own state is written. One page rests at position 0. pageTo jumps
// without a glide and ends any glide in progress. Main thread only.

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

class PageView : public engine::Behaviour, public engine::ui::IBeginDragHandler, public engine::ui::IEndDragHandler {
 public:
  engine::Ref<engine::ui::ScrollRect> rect;  // taken from this object on the first frame
  float targethorizontal = 0;
  bool isDrag = false;
  std::vector<float> posList;
  int currentPageIndex = -1;
  std::function<void(int)> OnPageChanged;
  engine::Ref<engine::ui::RectTransform> content;  // the pages' parent; the scroll rect's content when unset
  bool stopMove = true;
  float smooting = 4;
  float sensitivity = 0;
  float startTime = 0;
  float startDragHorizontal = 0;

  // Jumps to page index; outside the pages it logs "页码不存在" as a warning and changes nothing.
  void pageTo(int index);
  // Reports index as the current page without moving.
  void SetPageIndex(int index);

  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void ChangePage(int index);
};

const engine::TypeInfo& Reflect(engine::TypeTag<PageView>);
