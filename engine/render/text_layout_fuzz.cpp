// Any bytes as label text, with settings taken from the first bytes, through layout, quads and
// the rasteriser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/render/rasterizer.h"
#include "engine/render/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine::render;
  if (size < 4) return 0;
  TextSettings settings;
  settings.fontSize = 1 + data[0] % 64;
  settings.alignment = static_cast<TextAnchor>(data[1] % 9);
  settings.wrap = data[2] & 1;
  settings.bestFit = data[2] & 2;
  settings.minSize = 1 + data[3] % 16;
  settings.maxSize = settings.minSize + data[3] / 16;
  settings.lineSpacing = (data[2] & 4) ? 0.5f : 1.5f;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  TextSystem& system = TextSystem::Instance();
  const engine::Vector2 rect{static_cast<float>(8 + data[1]), static_cast<float>(8 + data[0])};
  const TextLayout layout = system.Layout(text, nullptr, settings, rect);
  (void)system.PreferredSize(text, nullptr, settings);
  DrawList list;
  TextSystem::AppendQuads(layout, list, {3.5f, 2}, 1, {255, 255, 255, 255}, list.AddClipRect({0, 0, 64, 48}));
  Image target(64, 48);
  Rasterize(list, target.View());
  // Keep the atlas from growing without bound over a long run.
  if (system.AtlasPageCount() > 4) system.ResetCaches();
  return 0;
}
