#pragma once
// A component that removes its own scene object, for short-lived UI such as tips.

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class DestoryLocal : public engine::Behaviour {
 public:
  // At the end of this frame.
  void DoDestory();
  // After time seconds of game time.
  void DoDestory(float time);
  void DoDestroyImmediate();
};

const engine::TypeInfo& Reflect(engine::TypeTag<DestoryLocal>);
