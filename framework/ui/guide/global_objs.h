#pragma once
// Scene references the game's script sets once its UI exists, read by the guide masks.

#include "engine/core/ref.h"
#include "engine/ui/canvas.h"

struct GlobalObjs {
  // The canvas the guide masks measure their target in; a dead canvas counts as unset.
  static inline engine::Ref<engine::ui::Canvas> s_canvas;
};
