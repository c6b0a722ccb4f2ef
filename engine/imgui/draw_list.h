#pragma once
// What one GUI frame draws, in painting order, for a renderer to rasterise.

#include <string>
#include <vector>

#include "engine/imgui/rect.h"

namespace engine {

enum class DrawKind { FillRect, Text };

struct DrawCommand {
  DrawKind kind = DrawKind::FillRect;
  Rect rect;  // the fill, or the box of one text line (its height is the line height)
  Rect clip;  // draw only inside this, in screen pixels
  Color color;
  std::string text;  // Text: one line, UTF-8, no line feed
  int fontSize = 0;  // Text
};

using DrawList = std::vector<DrawCommand>;

}  // namespace engine
