#pragma once
// Build flags of a client. The first scene carries them as the launcher's "Config" record;
// fields the scene leaves out take the build's settings (FRAMEWORK_IS_RELEASE,
// FRAMEWORK_IS_NO_DEVELOPER).

#include "engine/core/reflection.h"

class GameConfig {
 public:
  bool isRelease = FRAMEWORK_IS_RELEASE;          // debug mode is its negation
  bool isNoDeveloper = FRAMEWORK_IS_NO_DEVELOPER;  // talk to the update server; clear: packaged script, no resource update
  bool winUseAB = false;
  bool useTouch = true;
};

const engine::TypeInfo& Reflect(engine::TypeTag<GameConfig>);
