// A 1280x720 screen capture: "Main Camera" draws 200 world sprites and "UICamera" a text panel
// over them; ScreenCapture renders both into an off-screen target and reads it
// back. Timed beside a plain copy of the same frame buffer (the bound a read-back cannot beat),
// so the cost above the copy is the rendering. Read BM_Capture against BM_PlainFrameBufferCopy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/testing/ui_harness.h"
#include "engine/core/transform.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "framework/resources/screen_capture.h"

namespace {

using namespace engine;

constexpr int W = 1280, H = 720;
constexpr int UI_LAYER = 5;

// 48 texels drawn 56 pixels wide by a camera showing one world unit a pixel.
std::shared_ptr<const ui::Sprite> Icon(int seed) {
  auto texture = std::make_shared<Texture2D>(48, 48);
  auto& p = texture->MutablePixels();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // Rows of 48 pixels with 4 bytes each: x = 1, y = 1 is pixel 49, at byte 196.
      uint8_t* px = &p[static_cast<size_t>(y * 48 + x) * 4];
      const int dx = x - 24, dy = y - 24;
      // The cast keeps the low 8 bits, so large sums wrap: x = 47 with seed 3 gives 385, stored as
      // 129.
      px[0] = static_cast<uint8_t>(x * 5 + seed * 50);
      px[1] = static_cast<uint8_t>(y * 5);
      px[2] = static_cast<uint8_t>(seed * 70);
      // Opaque inside a circle of radius 22 around the centre and clear outside it, so each sprite
      // has both drawn and see-through pixels.
      px[3] = dx * dx + dy * dy < 22 * 22 ? 255 : 0;
    }
  texture->Apply();
  auto sprite = std::make_shared<ui::Sprite>(*ui::Sprite::FromTexture(texture));
  // Size in world units is texels divided by this value: 48 / (48 / 56) = 56.
  sprite->pixelsPerUnit = 48.0f / 56.0f;
  return sprite;
}

// The harness is a member with an initializer, so it exists before the constructor body creates
// objects and uses its canvas.
struct CaptureScene {
  testing::UiHarness harness{testing::UiHarness::Options{}};

  CaptureScene() {
    auto* main = SceneObject::Create("Main Camera")->AddComponent<render::Camera>();
    main->depth = -1;
    // Half the visible height: 360 units up and down make 720 units over 720 pixels, one unit a
    // pixel.
    main->orthographicSize = H / 2.0f;
    std::vector<std::shared_ptr<const ui::Sprite>> icons;
    for (int i = 0; i < 4; ++i) icons.push_back(Icon(i));
    for (int i = 0; i < 200; ++i) {
      // A grid of 20 columns and 10 rows around the origin. The steps of 62 and 70 exceed the
      // 56-pixel sprites, so none overlap. Sprite 0 is at (-602, -322) and sprite 199 at (576,
      // 308).
      const float x = static_cast<float>((i % 20) * 62 + 38 - W / 2), y = static_cast<float>((i / 20) * 70 + 38 - H / 2);
      SceneObject* object = SceneObject::Create("Sprite" + std::to_string(i));
      object->GetTransform()->SetPosition({x, y, 0});
      object->AddComponent<ui::SpriteRenderer>()->sprite = icons[static_cast<size_t>(i % 4)];
    }

    auto* uiCamera = SceneObject::Create("UICamera")->AddComponent<render::Camera>();
    // Clears depth but not colour, so the sprites already drawn stay visible behind the panel.
    uiCamera->clearFlags = render::CameraClearFlags::Depth;
    // One bit per layer: only layer 5, to which the canvas is moved next, is drawn by this camera.
    uiCamera->cullingMask = 1u << UI_LAYER;
    harness.GetCanvas().GetSceneObject()->SetLayer(UI_LAYER);
    harness.GetCanvas().renderMode = ui::RenderMode::ScreenSpaceCamera;
    harness.GetCanvas().worldCamera = uiCamera;
    ui::RectTransform& panel = *harness.AddImage("Panel", {340, 160, 600, 400}, nullptr, Color{0.1f, 0.1f, 0.15f, 0.85f}).GetRectTransform();
    for (int i = 0; i < 8; ++i) {
      // Lines are 40 high and 45 apart, from 350 for the first down to 35 for the eighth, all
      // inside the 400-high panel.
      auto& text = harness.Add<ui::Text>("Line" + std::to_string(i), {20, 350.0f - 45.0f * static_cast<float>(i), 560, 40}, &panel);
      text.SetText("Reward " + std::to_string(i + 1) + ": 1,250 gold, 30 gems, 你好，世界");
      text.fontSize = 24;
    }
    // The list is static and may hold entries from before, so it is emptied first. Init comes
    // last, when both cameras exist.
    ScreenCapture::s_camList.clear();
    ScreenCapture::Init();
  }
};

void BM_Capture(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count; the
  // static scene is built only once and never deleted.
  static CaptureScene* scene = new CaptureScene();
  (void)scene;
  for (auto _ : state) {
    std::shared_ptr<Texture2D> shot = ScreenCapture::StartScreenCapture();
    benchmark::DoNotOptimize(shot->Pixels().data());
  }
  // The pixels of one frame, 1280 * 720 * 4 = 3686400 bytes, counted the same way in the plain
  // copy so that the two rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

void BM_PlainFrameBufferCopy(benchmark::State& state) {
  std::vector<uint8_t> frame(static_cast<size_t>(W) * H * 4, 0x40), copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler treat memory as read and changed here, so it cannot drop or merge the
    // repeated copies.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_PlainFrameBufferCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
