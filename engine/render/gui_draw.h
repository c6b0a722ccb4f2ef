#pragma once
// The immediate-mode GUI's draw list (top-left origin, y down) turned into render quads, so the
// debug console shows in screenshots and the window.

#include "engine/imgui/draw_list.h"
#include "engine/render/draw_list.h"

namespace engine::render {

// `targetHeight` flips y; text uses the built-in font.
void AppendGuiDrawList(const engine::DrawList& gui, DrawList& list, int targetHeight);

}  // namespace engine::render
