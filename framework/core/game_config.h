#pragma once
// Build flags of a client, a data asset assigned to the launcher in the first scene.

#include "engine/core/object.h"

class GameConfig : public engine::Object {
 public:
  GameConfig() : engine::Object("GameConfig") {}

  bool isRelease = false;      // debug mode is its negation
  bool isNoDeveloper = false;  // talk to the update server; clear: packaged script, no resource update
  bool winUseAB = false;
  bool useTouch = true;
};
