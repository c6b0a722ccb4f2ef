// Config tables and cached assets.
//   ConfigFileLoad: a 20,000-row table read from the config bundle into a ConfigFile (parse,
//   reflection-driven field setting, key map), beside PugixmlParse (pugixml parsing the same
//   XML text alone) and EngineXmlParse (the engine's parse of it).
//   CachedLoadAsset: BundleMgr::LoadAsset of already loaded uris, beside a plain hash-map
//   lookup of the same keys that copies the handle too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/xml_document.h"
#include "engine/platform/zip_writer.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/config_file.h"
#include "framework/resources/resource_config_item.h"

namespace {

namespace fs = std::filesystem;

constexpr int ROWS = 20000;
constexpr int ASSETS = 256;

struct Fixture {
  fs::path dir;
  std::string tableText;
  std::vector<std::string> uris;

  Fixture() {
    engine::Log::SetTerminalOutput(false);
    dir = fs::temp_directory_path() / ("resources_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "packaged" / "res");
    engine::DataPaths::SetCurrent({dir / "data", dir / "packaged", dir / "builtin"});

    tableText = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
    for (int i = 0; i < ROWS; ++i)
      tableText += "  <item id=\"" + std::to_string(100000 + i) + "\" editorPath=\"GUI/Panels/Panel" + std::to_string(i) +
                   ".prefab\" desc=\"panel number " + std::to_string(i) + "\"/>\n";
    tableText += "</resources>\n";

    auto cfg = engine::ZipWriter::Create(dir / "packaged" / "res" / "normalcfg.bundle");
    (void)cfg->AddBytes("Assets/AssetsPackage/Config/resources.xml", {tableText.begin(), tableText.end()});
    (void)cfg->Commit();

    auto gui = engine::ZipWriter::Create(dir / "packaged" / "res" / "gui.bundle");
    for (int i = 0; i < ASSETS; ++i) {
      uris.push_back("GUI/Text/label" + std::to_string(i) + ".bytes");
      (void)gui->AddBytes("Assets/AssetsPackage/" + uris.back(), std::vector<uint8_t>(64, 'x'));
    }
    (void)gui->Commit();

    BundleMgr::instance().PreloadAssetBundles();
    for (const std::string& uri : uris) (void)BundleMgr::instance().LoadAsset(uri);
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& Data() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_ConfigFileLoad(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    ConfigFile<ResourceConfigItem> file("resources");
    if (file.GetAllItems().size() != ROWS) state.SkipWithError("table did not load");
    benchmark::DoNotOptimize(file.GetItem("100007"));
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& text = Data().tableText;
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.first_child());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}

// The engine's XML parse alone (pugixml plus its duplicate-attribute check): the share of
// the table load that is not the table code.
void BM_EngineXmlParse(benchmark::State& state) {
  const std::string& text = Data().tableText;
  for (auto _ : state) {
    auto doc = engine::XmlDocument::Parse(text, {});
    if (!doc) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc->Root());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}

void BM_CachedLoadAsset(benchmark::State& state) {
  const std::vector<std::string>& uris = Data().uris;
  BundleMgr& mgr = BundleMgr::instance();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mgr.LoadAsset(uris[i]));
    i = (i + 1) % uris.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_HashMapLookup(benchmark::State& state) {
  const std::vector<std::string>& uris = Data().uris;
  std::unordered_map<std::string, std::shared_ptr<engine::Asset>> map;
  for (const std::string& uri : uris) map.emplace(uri, BundleMgr::instance().LoadAsset(uri));
  size_t i = 0;
  for (auto _ : state) {
    // A copy of the handle, as LoadAsset returns one.
    std::shared_ptr<engine::Asset> found = map.find(uris[i])->second;
    benchmark::DoNotOptimize(found);
    i = (i + 1) % uris.size();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ConfigFileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineXmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedLoadAsset);
BENCHMARK(BM_HashMapLookup);

BENCHMARK_MAIN();
