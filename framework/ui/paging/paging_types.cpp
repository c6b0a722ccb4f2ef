/*
 * Registers the five paging components in one call, which has to run before a template that names
 * them is instantiated.
 */
#include "framework/ui/paging/paging_types.h"

#include "engine/core/reflection.h"
#include "framework/ui/paging/game_controller.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/page_view.h"
#include "framework/ui/paging/scroll_rect_base.h"
#include "framework/ui/paging/scroll_rect_ex.h"

void RegisterPagingTypes() {
  engine::RegisterTypes<ScrollRectBase, MainUIScrollRectInsideCtrl, ScrollRectEx, PageView, GameController>();
}
