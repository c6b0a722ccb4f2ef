// A 1280x720 UI frame through the software rasteriser: 500 images and 2,000 glyphs of text
// over a cleared screen, timed beside a plain fill of the same number of pixels (the memset
// bound a frame cannot beat). Read BM_Frame against BM_PlainFillOfTheFramePixels. The scene's
// images share four textures, as icons of a grid do; BM_FrameWithoutSharedTextures gives every
// image its own copy, so no scaled image can reuse another's resampling. The UI rows (layout,
// pointer dispatch) are at the end, each beside its own peer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/rasterizer.h"
#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_utility.h"
#include "engine/ui/scroll_rect.h"

namespace {

using namespace engine;
using namespace engine::render;

constexpr int W = 1280, H = 720;

struct FrameScene {
  std::vector<std::shared_ptr<Texture2D>> textures, ownTextures;
  DrawList list, images, text, unshared;
  size_t glyphs = 0;
};

std::shared_ptr<Texture2D> Icon(int seed) {
  auto texture = std::make_shared<Texture2D>(64, 64);
  auto& p = texture->MutablePixels();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* px = &p[static_cast<size_t>(y * 64 + x) * 4];
      const int dx = x - 32, dy = y - 32;
      px[0] = static_cast<uint8_t>(x * 4 + seed * 40);
      px[1] = static_cast<uint8_t>(y * 4);
      px[2] = static_cast<uint8_t>(seed * 90);
      px[3] = dx * dx + dy * dy < 30 * 30 ? 255 : 0;  // round icons: transparent corners
    }
  texture->Apply();
  return texture;
}

// Icons in a grid (some scaled, some half transparent), then text labels until 2,000 glyphs.
const FrameScene& Scene() {
  static FrameScene* scene = [] {
    auto* s = new FrameScene();
    for (int i = 0; i < 4; ++i) s->textures.push_back(Icon(i));
    for (int i = 0; i < 500; ++i) {
      const float x = static_cast<float>((i % 25) * 51), y = static_cast<float>((i / 25) * 36);
      const float size = i % 3 == 0 ? 48 : 64;
      const Color32 color{255, 255, 255, static_cast<uint8_t>(i % 4 == 0 ? 160 : 255)};
      s->images.AddRect(x, y, x + size, y + size, color, s->textures[static_cast<size_t>(i % 4)].get());
    }
    TextSettings settings;
    settings.fontSize = 16;
    const char* line = "Gold 12,500 · Level 37 · Quest: deliver the letters to the harbour master";
    for (int row = 0; s->glyphs < 2000; ++row) {
      const TextLayout layout = TextSystem::Instance().Layout(line, nullptr, settings, {W, 24});
      TextSystem::AppendQuads(layout, s->text, {8, static_cast<float>(H - 24 - row * 22)}, 1, {255, 255, 255, 255});
      s->glyphs += layout.glyphs.size();
    }
    for (const DrawList* part : {&s->images, &s->text})
      for (const Quad& q : part->Quads()) s->list.Add(q);
    for (const Quad& q : s->list.Quads()) {
      Quad copy = q;
      if (&q - s->list.Quads().data() < 500) {
        s->ownTextures.push_back(Icon(static_cast<int>(s->ownTextures.size() % 4)));
        copy.texture = s->ownTextures.back().get();
      }
      s->unshared.Add(copy);
    }
    return s;
  }();
  return *scene;
}

void BM_Frame(benchmark::State& state) {
  const FrameScene& scene = Scene();
  Image target(W, H);
  RasterStats stats;
  for (auto _ : state) {
    Clear(target.View(), {30, 34, 40, 255});
    stats = Rasterize(scene.list, target.View());
    benchmark::DoNotOptimize(target.Pixels().data());
  }
  state.counters["quads"] = static_cast<double>(stats.quads);
  state.counters["glyphs"] = static_cast<double>(scene.glyphs);
  state.counters["pixels"] = static_cast<double>(stats.pixels + W * H);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(stats.pixels + W * H));
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_FrameWithoutSharedTextures(benchmark::State& state) {
  const FrameScene& scene = Scene();
  Image target(W, H);
  for (auto _ : state) {
    Clear(target.View(), {30, 34, 40, 255});
    benchmark::DoNotOptimize(Rasterize(scene.unshared, target.View()));
  }
}
BENCHMARK(BM_FrameWithoutSharedTextures)->Unit(benchmark::kMillisecond);

// The parts of the frame on their own, over a cleared screen.
void BM_FramePart(benchmark::State& state, const DrawList FrameScene::*part) {
  const DrawList& list = Scene().*part;
  Image target(W, H);
  for (auto _ : state) {
    Clear(target.View(), {30, 34, 40, 255});
    benchmark::DoNotOptimize(Rasterize(list, target.View()));
  }
}
BENCHMARK_CAPTURE(BM_FramePart, images_only, &FrameScene::images)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FramePart, glyphs_only, &FrameScene::text)->Unit(benchmark::kMillisecond);

void BM_ClearOnly(benchmark::State& state) {
  Image target(W, H);
  for (auto _ : state) {
    Clear(target.View(), {30, 34, 40, 255});
    benchmark::DoNotOptimize(target.Pixels().data());
  }
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond);

// The same number of pixels written by memset: the clear plus every pixel the quads cover.
void BM_PlainFillOfTheFramePixels(benchmark::State& state) {
  const FrameScene& scene = Scene();
  Image probe(W, H);
  const uint64_t pixels = Rasterize(scene.list, probe.View()).pixels + W * H;
  std::vector<uint8_t> buffer(pixels * 4);
  for (auto _ : state) {
    std::memset(buffer.data(), 0x5A, buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(pixels);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
}
BENCHMARK(BM_PlainFillOfTheFramePixels)->Unit(benchmark::kMillisecond);

// Laying the 2,000 glyphs out again (shaping, line breaks; glyphs already in the atlas).
void BM_TextLayoutOf2000Glyphs(benchmark::State& state) {
  const size_t rows = (2000 + 60) / 61;
  TextSettings settings;
  settings.fontSize = 16;
  Scene();
  for (auto _ : state)
    for (size_t row = 0; row < rows; ++row)
      benchmark::DoNotOptimize(TextSystem::Instance().Layout(
          "Gold 12,500 · Level 37 · Quest: deliver the letters to the harbour master", nullptr, settings, {W, 24}));
}
BENCHMARK(BM_TextLayoutOf2000Glyphs)->Unit(benchmark::kMillisecond);

}  // namespace

// UI rows: layout of a 1,000-cell grid beside the same cells placed by a direct loop, and a
// drag frame routed over 100 raycast targets beside a plain hit test of the same rects.
namespace {

constexpr int GRID_CELLS = 1000;
constexpr int RAYCAST_TARGETS = 100;

engine::ui::RectTransform* MakeCanvas() {
  engine::Engine::Reset();
  engine::Screen::SetResolution(W, H);
  engine::ui::InstallUiFrameServices();
  engine::SceneObject* object = engine::SceneObject::Create("Canvas");
  object->AddComponent<engine::ui::RectTransform>();
  object->AddComponent<engine::ui::Canvas>();
  object->AddComponent<engine::ui::GraphicRaycaster>();
  return object->GetComponent<engine::ui::RectTransform>();
}

engine::ui::RectTransform* AddRect(engine::ui::RectTransform* parent, float x, float y, float w, float h) {
  engine::SceneObject* object = engine::SceneObject::Create("Rect", parent);
  auto* rect = object->AddComponent<engine::ui::RectTransform>();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({0, 0});
  rect->SetPivot({0, 0});
  rect->SetSizeDelta({w, h});
  rect->SetAnchoredPosition({x, y});
  return rect;
}

// The grid's pass: 1,000 cells sized and placed (alternating spacing, so every pass moves
// every cell), beside the same 1,000 cells placed by a direct loop of the same setter calls.
void BM_LayoutGrid1000Cells(benchmark::State& state) {
  engine::ui::RectTransform* canvas = MakeCanvas();
  engine::ui::RectTransform* panel = AddRect(canvas, 0, 0, 1280, 720);
  auto* grid = panel->GetSceneObject()->AddComponent<engine::ui::GridLayoutGroup>();
  grid->cellSize = {30, 20};
  for (int i = 0; i < GRID_CELLS; ++i) AddRect(panel, 0, 0, 1, 1);
  int pass = 0;
  for (auto _ : state) {
    grid->spacing = {static_cast<float>(pass++ & 1), 1};
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*panel);
  }
  state.SetItemsProcessed(state.iterations() * GRID_CELLS);
  engine::Engine::Reset();
}
BENCHMARK(BM_LayoutGrid1000Cells);

void BM_PlaceCellsDirectly1000(benchmark::State& state) {
  engine::ui::RectTransform* canvas = MakeCanvas();
  engine::ui::RectTransform* panel = AddRect(canvas, 0, 0, 1280, 720);
  std::vector<engine::ui::RectTransform*> cells;
  for (int i = 0; i < GRID_CELLS; ++i) cells.push_back(AddRect(panel, 0, 0, 1, 1));
  int pass = 0;
  for (auto _ : state) {
    const float spacing = static_cast<float>(pass++ & 1);
    for (int i = 0; i < GRID_CELLS; ++i) {
      const float x = static_cast<float>(i % 42) * (30 + spacing), y = static_cast<float>(i / 42) * 21;
      cells[static_cast<size_t>(i)]->SetInsetAndSizeFromParentEdge(engine::ui::RectEdge::Left, x, 30);
      cells[static_cast<size_t>(i)]->SetInsetAndSizeFromParentEdge(engine::ui::RectEdge::Top, y, 20);
    }
  }
  state.SetItemsProcessed(state.iterations() * GRID_CELLS);
  engine::Engine::Reset();
}
BENCHMARK(BM_PlaceCellsDirectly1000);

// One frame of a finger dragging over a scroll view holding 100 raycast targets: routing,
// the raycast over all of them, and the drag delivered to the scroll rect. The peer hit-tests
// the same 100 rects in a plain loop at the same point.
engine::ui::RectTransform* DragScene(std::vector<engine::ui::RectTransform*>& targets) {
  engine::ui::RectTransform* canvas = MakeCanvas();
  engine::SceneObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  engine::ui::RectTransform* view = AddRect(canvas, 100, 60, 1080, 600);
  view->GetSceneObject()->AddComponent<engine::ui::Image>();
  auto* scroll = view->GetSceneObject()->AddComponent<engine::ui::ScrollRect>();
  engine::ui::RectTransform* content = AddRect(view, 0, -3000, 1080, 3600);
  scroll->content = content;
  scroll->movementType = engine::ui::ScrollRect::MovementType::Unrestricted;
  for (int i = 0; i < RAYCAST_TARGETS; ++i) {
    engine::ui::RectTransform* cell = AddRect(content, static_cast<float>(i % 10) * 108, static_cast<float>(i / 10) * 360, 100, 350);
    cell->GetSceneObject()->AddComponent<engine::ui::Image>();
    targets.push_back(cell);
  }
  return view;
}

void BM_DragFrameOver100Targets(benchmark::State& state) {
  std::vector<engine::ui::RectTransform*> targets;
  DragScene(targets);
  engine::InputSystem& input = engine::Input::Default();
  input.Reset();
  input.InjectTouchBegan(0, {640, 360});
  input.BeginFrame();
  engine::Engine::Step(1.0 / 60);
  float y = 360;
  for (auto _ : state) {
    y = y > 600 ? 100 : y + 3;
    input.InjectTouchMoved(0, {640, y});
    input.BeginFrame();
    engine::ui::EventSystem::current()->Process();
  }
  state.SetItemsProcessed(state.iterations() * RAYCAST_TARGETS);
  input.Reset();
  engine::Engine::Reset();
}
BENCHMARK(BM_DragFrameOver100Targets);

void BM_PlainHitTest100Rects(benchmark::State& state) {
  std::vector<engine::ui::RectTransform*> targets;
  DragScene(targets);
  float y = 360;
  int hits = 0;
  for (auto _ : state) {
    y = y > 600 ? 100 : y + 3;
    for (engine::ui::RectTransform* t : targets)
      hits += engine::ui::RectTransformUtility::RectangleContainsScreenPoint(*t, {640, 720 - y}) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * RAYCAST_TARGETS);
  engine::Engine::Reset();
}
BENCHMARK(BM_PlainHitTest100Rects);

}  // namespace

BENCHMARK_MAIN();
