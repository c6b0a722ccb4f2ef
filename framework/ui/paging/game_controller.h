#pragma once
// GameController: a sample that drives a PageView with a previous and a next button and keeps
// the page it last heard in `Index`. Its handlers are bound through a Ref, so they do nothing
// once it is destroyed. Main thread only.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/selectable.h"
#include "framework/ui/paging/page_view.h"

class GameController : public engine::Behaviour {
 public:
  engine::Ref<PageView> pageView;
  engine::Ref<engine::ui::Button> lastBtn;
  engine::Ref<engine::ui::Button> nextBtn;
  int Index = 0;

  void pageChanged(int index) { Index = index; }
  void LastBtnClick();
  void NextBtnClick();
  int PageText() const { return Index; }
  // Stops listening to the page view.
  void Destroy();
  void onClick() {}

 protected:
  void Start() override;
};

const engine::TypeInfo& Reflect(engine::TypeTag<GameController>);
