/*
 * Makes the resource types known first and then the launch layer's five components, so that a
 * template naming any of them can be built.
 */
#include "framework/launch/launch_types.h"

#include "engine/core/reflection.h"
#include "framework/launch/destory_local.h"
#include "framework/launch/game_lanch.h"
#include "framework/launch/hot_update_panel.h"
#include "framework/launch/loading_ui.h"
#include "framework/launch/ui_mgr.h"
#include "framework/resources/resource_types.h"

void RegisterLaunchTypes() {
  RegisterResourceTypes();
  engine::RegisterTypes<HotUpdatePanel, DestoryLocal, UIMgr, LoadingUI, GameLanch>();
}
