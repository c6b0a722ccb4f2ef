// Fuzz target: an object template (JSON) carrying a UI tree goes through parsing,
// instantiation under a canvas, a frame (layout, scroll rects, pointer routing) and rendering.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/input/screen.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/rasterizer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/ui_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  static const bool initialised = [] {
    Log::SetTerminalOutput(false);
    Screen::SetResolution(64, 48);
    ui::RegisterUiTypes();
    return true;
  }();
  (void)initialised;
  Engine::Reset();
  ui::InstallUiFrameServices();
  SceneObject* canvasObject = SceneObject::Create("Canvas");
  canvasObject->AddComponent<ui::RectTransform>();
  auto* canvas = canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();

  auto parsed = ObjectTemplate::ParseText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parsed) {
    auto made = Instantiate(*parsed, canvas->GetTransform());
    if (made) {
      Engine::Step(1.0 / 60);
      render::Image image(64, 48, {0, 0, 0, 255});
      render::DrawList list;
      render::CollectDrawSources({nullptr, image.width(), image.height(), ~0u}, list);
      render::Rasterize(list, image.View());
    }
  }
  Engine::Reset();
  return 0;
}
