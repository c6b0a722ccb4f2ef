#include "framework/resources/resource_types.h"

#include "framework/resources/prefab_binder.h"
#include "framework/resources/resource_config_item.h"

void RegisterResourceTypes() { engine::RegisterTypes<PrefabBinder, PrefabBinder::Item, ResourceConfigItem>(); }
