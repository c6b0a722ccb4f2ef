/*
 * Registers the guide and touch-routing components in one call, with the 2D physics types first,
 * so that templates can name them.
 */
#include "framework/ui/guide/guide_types.h"

#include "engine/input/collider_2d.h"
#include "framework/ui/guide/circle_shader_controller.h"
#include "framework/ui/guide/event_penetrate.h"
#include "framework/ui/guide/event_permeate.h"
#include "framework/ui/guide/guide_mask_bhv.h"
#include "framework/ui/guide/new_guide.h"
#include "framework/ui/guide/tap_col_mgr.h"

void RegisterGuideTypes() {
  engine::RegisterPhysics2DTypes();
  engine::RegisterTypes<GuideMaskBhv, EventPermeate, CircleShaderController, EventPenetrate, NewGuide, TapColMgr>();
}
