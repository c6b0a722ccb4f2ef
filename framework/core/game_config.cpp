/*
 * Describes GameConfig to the engine's reflection, tying each field to the name used for it in
 * data.
 */
#include "framework/core/game_config.h"

#include "engine/core/reflection_builder.h"

const engine::TypeInfo& Reflect(engine::TypeTag<GameConfig>) {
  // The static registers the type on the first call; later calls return the same description.
  static const engine::TypeInfo& type = engine::TypeBuilder<GameConfig>("GameConfig")
                                            .Field("isRelease", &GameConfig::isRelease)
                                            .Field("isNoDeveloper", &GameConfig::isNoDeveloper)
                                            .Field("winUseAB", &GameConfig::winUseAB)
                                            .Field("useTouch", &GameConfig::useTouch)
                                            .Register();
  return type;
}
