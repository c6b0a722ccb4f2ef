// Asset loads from a bundle: cold (open the bundle, read and decode the entry) beside a bare
// zip open and read of the same entry, and cached (a second load) beside a hash-map lookup.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unordered_map>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/asset_test_util.h"
#include "engine/log/log.h"
#include "engine/platform/zip_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int ASSET_COUNT = 200;

// Writes one bundle of 200 images and 200 texts, 400 entries in all, so a load has to find its
// entry among many.
struct Fixture {
  fs::path bundle;
  Fixture() {
    engine::Log::SetTerminalOutput(false);
    fs::path dir = engine::testing::FreshTempDir("bundle_bench");
    bundle = dir / "gui.bundle";
    auto writer = engine::ZipWriter::Create(bundle);
    std::vector<uint8_t> png = engine::testing::MakePng(64, 64);
    std::string text(2048, 'x');
    for (int i = 0; i < ASSET_COUNT; ++i) {
      std::string base = "Assets/AssetsPackage/GUI/item" + std::to_string(i);
      (void)writer->AddBytes(base + ".png", png);
      (void)writer->AddBytes(base + ".json", engine::testing::Bytes(text));
    }
    (void)writer->Commit();
  }
};

// Built on first use and never deleted, so the path stays valid until the process ends. The
// benchmarks here call it ahead of their timed loops, which keeps writing the bundle out of the
// results.
const Fixture& Data() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

// Opens a new bundle object in each iteration, so the opening is timed and no earlier object's
// loaded assets can be reused.
void BM_LoadCold(benchmark::State& state, const char* name) {
  const fs::path& path = Data().bundle;
  for (auto _ : state) {
    auto bundle = engine::AssetBundle::LoadFromFile(path);
    benchmark::DoNotOptimize(bundle->LoadAsset(name));
  }
}

// Stops at the entry's bytes; the gap to BM_LoadCold on the same name is the cost of the asset
// layer.
void BM_ZipReadCold(benchmark::State& state, const char* name) {
  const fs::path& path = Data().bundle;
  for (auto _ : state) {
    auto reader = engine::ZipReader::OpenFile(path);
    benchmark::DoNotOptimize(reader->Read(name));
  }
}

void BM_LoadCached(benchmark::State& state) {
  // The bundle stays open for the whole run and the first load happens before timing, so the loop
  // sees only repeated loads.
  auto bundle = engine::AssetBundle::LoadFromFile(Data().bundle);
  (void)bundle->LoadAsset("item7.png");
  for (auto _ : state) benchmark::DoNotOptimize(bundle->LoadAsset("item7.png"));
}

void BM_MapLookup(benchmark::State& state) {
  std::unordered_map<std::string, std::shared_ptr<int>> map;
  for (int i = 0; i < ASSET_COUNT; ++i) map.emplace("item" + std::to_string(i) + ".png", std::make_shared<int>(i));
  // The key is made once outside the loop, so only hashing, comparing and the fetch are timed. It
  // is in the map, so the result of find can be dereferenced.
  std::string key = "item7.png";
  for (auto _ : state) benchmark::DoNotOptimize(map.find(key)->second);
}

BENCHMARK_CAPTURE(BM_LoadCold, text, "Assets/AssetsPackage/GUI/item7.json");
BENCHMARK_CAPTURE(BM_ZipReadCold, text, "Assets/AssetsPackage/GUI/item7.json");
BENCHMARK_CAPTURE(BM_LoadCold, png, "Assets/AssetsPackage/GUI/item7.png");
BENCHMARK_CAPTURE(BM_ZipReadCold, png, "Assets/AssetsPackage/GUI/item7.png");
BENCHMARK(BM_LoadCached);
BENCHMARK(BM_MapLookup);

}  // namespace

BENCHMARK_MAIN();
