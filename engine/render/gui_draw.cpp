/*
 * Turns GUI commands into quads, in order, flipping y because the GUI measures down from the top
 * and the draw list up from the bottom. With a height of 160, a rect at y 10 and 20 tall spans 130
 * to 150. Fills become plain rectangles; any other kind is laid out as one unwrapped line of text.
 */
#include "engine/render/gui_draw.h"

#include "engine/render/rasterizer.h"
#include "engine/render/text.h"

namespace engine::render {

void AppendGuiDrawList(const engine::DrawList& gui, DrawList& list, int targetHeight) {
  const float h = static_cast<float>(targetHeight);
  TextSystem& text = TextSystem::Instance();
  for (const DrawCommand& command : gui) {
    const int clip = list.AddClipRect({command.clip.x, h - command.clip.yMax(), command.clip.xMax(), h - command.clip.y});
    const Color32 color = ToColor32(command.color);
    const float yMin = h - command.rect.yMax(), yMax = h - command.rect.y;
    if (command.kind == DrawKind::FillRect) {
      list.AddRect(command.rect.x, yMin, command.rect.xMax(), yMax, color).clip = clip;
      continue;
    }
    TextSettings settings;
    settings.fontSize = command.fontSize;
    settings.wrap = false;
    settings.alignment = TextAnchor::MiddleLeft;
    const TextLayout layout = text.Layout(command.text, nullptr, settings, {command.rect.width, command.rect.height});
    TextSystem::AppendQuads(layout, list, {command.rect.x, yMin}, 1, color, clip);
  }
}

}  // namespace engine::render
