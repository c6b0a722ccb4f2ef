// Fuzz target: an object template (JSON) carrying a UI tree goes through parsing,
// instantiation under a canvas (naming assets of a small mounted bundle, or missing ones), a
// frame (layout, scroll rects, pointer routing) and rendering.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/asset_lookup.h"
#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/input/screen.h"
#include "engine/log/log.h"
#include "engine/platform/zip_writer.h"
#include "engine/render/camera.h"
#include "engine/render/rasterizer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/ui_types.h"

namespace {

// An atlas with its sheet, a plain texture and a font, as the seeds name them.
void MountSampleBundle() {
  using namespace engine;
  // The process id in the name keeps fuzzer processes running side by side from writing over each
  // other's archive.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ui_template_fuzz_" + std::to_string(::getpid()) + ".bundle");
  auto writer = ZipWriter::Create(path);
  // Without a bundle the target still runs: the asset names in an input then count as missing
  // ones.
  if (!writer) return;
  const std::string atlas = R"({"texture": "Assets/AssetsPackage/GUI/Icons.png", "sprites": [
      {"name": "coin", "rect": [0, 0, 4, 4]}, {"name": "frame", "rect": [0, 0, 8, 8], "border": [2, 2, 2, 2]}]})";
  (void)writer->AddBytes("Assets/AssetsPackage/GUI/Icons.spriteatlas", {atlas.begin(), atlas.end()});
  (void)writer->AddBytes("Assets/AssetsPackage/GUI/Icons.png", render::Image(8, 8, {200, 100, 50, 255}).EncodePng());
  (void)writer->AddBytes("Assets/AssetsPackage/GUI/Bg.png", render::Image(3, 2, {20, 40, 60, 128}).EncodePng());
  (void)writer->AddFile("Assets/AssetsPackage/Fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!writer->Commit()) return;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole archive is in `bytes` by now and the bundle is built from that memory, so the file
  // can go before the mount.
  std::filesystem::remove(path);
  AssetLookup::Mount(AssetBundle::LoadFromMemory(std::move(bytes), "fuzz sample bundle"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  // A function-local static is initialised on the first call only, so a process registers the
  // types and builds the bundle once, however many inputs follow.
  static const bool initialised = [] {
    Log::SetTerminalOutput(false);
    Screen::SetResolution(64, 48);
    ui::RegisterUiTypes();
    MountSampleBundle();
    return true;
  }();
  (void)initialised;
  // Objects of an earlier input must not reach this one, so each run starts from a reset engine,
  // and the frame services and the canvas are set up anew after it.
  Engine::Reset();
  ui::InstallUiFrameServices();
  SceneObject* canvasObject = SceneObject::Create("Canvas");
  canvasObject->AddComponent<ui::RectTransform>();
  auto* canvas = canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();

  auto parsed = ObjectTemplate::ParseText(std::string_view(reinterpret_cast<const char*>(data), size));
  // Malformed text and a tree that cannot be instantiated are ordinary outcomes: they skip the
  // frame and the drawing, and the run still ends with the reset below.
  if (parsed) {
    auto made = Instantiate(*parsed, canvas->GetTransform());
    if (made) {
      Engine::Step(1.0 / 60);
      // The same 64 by 48 as the screen resolution set at start, so what is laid out for the
      // screen fits the image.
      render::Image image(64, 48, {0, 0, 0, 255});
      render::DrawList list;
      render::CollectDrawSources({nullptr, image.width(), image.height(), ~0u}, list);
      render::Rasterize(list, image.View());
    }
  }
  Engine::Reset();
  return 0;
}
