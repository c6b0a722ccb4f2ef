/*
 * Enters the resource layer's types in the engine's type registry in one call, then has GameIconSO
 * register its asset type through its own function.
 */
#include "framework/resources/resource_types.h"

#include "engine/render/particle_system.h"
#include "framework/resources/animation_event_trigger.h"
#include "framework/resources/game_icon_so.h"
#include "framework/resources/prefab_binder.h"
#include "framework/resources/resource_config_item.h"

void RegisterResourceTypes() {
  engine::RegisterTypes<PrefabBinder, PrefabBinder::Item, ResourceConfigItem, engine::render::ParticleSystem, AnimationEventTrigger,
                        EffPlayer>();
  SO::GameIconSO::RegisterAssetType();
}
