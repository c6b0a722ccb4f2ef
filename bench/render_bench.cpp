// A 1280x720 UI frame through the software rasteriser: 500 images and 2,000 glyphs of text
// over a cleared screen, timed beside a plain fill of the same number of pixels (the memset
// bound a frame cannot beat). Read BM_Frame against BM_PlainFillOfTheFramePixels.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/rasterizer.h"
#include "engine/render/text.h"

namespace {

using namespace engine;
using namespace engine::render;

constexpr int W = 1280, H = 720;

struct FrameScene {
  std::vector<std::shared_ptr<Texture2D>> textures;
  DrawList list, images, text;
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

BENCHMARK_MAIN();
