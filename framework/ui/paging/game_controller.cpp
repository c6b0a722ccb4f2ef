/*
 * Ties two buttons and a page view together in both directions: a click asks the view for the page
 * beside Index, and the view's page callback writes the page it reports back into Index. The click
 * handlers leave Index alone, so it follows what the view reports and not what was asked for.
 */
#include "framework/ui/paging/game_controller.h"

#include "engine/core/reflection_builder.h"

void GameController::Start() {
  const engine::Ref<GameController> self(this);
  if (PageView* view = pageView.Get()) view->OnPageChanged = [self](int index) {
    if (self) self->pageChanged(index);
  };
  if (engine::ui::Button* button = lastBtn.Get()) button->onClick.AddListener([self] {
    if (self) self->LastBtnClick();
  });
  if (engine::ui::Button* button = nextBtn.Get()) button->onClick.AddListener([self] {
    if (self) self->NextBtnClick();
  });
}

void GameController::LastBtnClick() {
  if (PageView* view = pageView.Get()) view->pageTo(Index - 1);
}

void GameController::NextBtnClick() {
  if (PageView* view = pageView.Get()) view->pageTo(Index + 1);
}

void GameController::Destroy() {
  // Only the page callback is dropped here. The button listeners stay added and fall silent
  // through their Ref.
  if (PageView* view = pageView.Get()) view->OnPageChanged = nullptr;
}

const engine::TypeInfo& Reflect(engine::TypeTag<GameController>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<GameController>("GameController")
                                            .Base<engine::Behaviour>()
                                            .Field("pageView", &GameController::pageView)
                                            .Field("lastBtn", &GameController::lastBtn)
                                            .Field("nextBtn", &GameController::nextBtn)
                                            .Field("Index", &GameController::Index)
                                            .Register();
  return type;
}
