// Config tables and cached assets.
//   ConfigFileLoad/catalogue: the 20,000-row resource catalogue read from the config bundle into
//   a ConfigFile (forward scan, reflection-driven field setting, key index), beside
//   PugixmlParse/catalogue (pugixml parsing the same XML text alone) and CatalogueRowsInCode (the
//   same rows made in code from ready texts: the allocation and copying any loader pays).
//   ConfigFileLoad/stats and PugixmlParse/stats: the same for a table of numbers and short names.
//   EngineXmlParse: the document parse tables fall back to when the scanner declines them;
//   XmlScan: the forward scanner alone over the catalogue.
//   CachedLoadAsset: BundleMgr::LoadAsset of already loaded uris, beside a plain hash-map
//   lookup of the same keys that copies the handle too.
// `./dev bench` interleaves repetitions, so each pair sees the same drift of a shared machine;
// add --benchmark_repetitions=10 or more to read medians.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/reflection_builder.h"
#include "engine/log/log.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/xml_document.h"
#include "engine/platform/xml_scanner.h"
#include "engine/platform/zip_writer.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/config_file.h"
#include "framework/resources/resource_config_item.h"

namespace {

namespace fs = std::filesystem;

constexpr int ROWS = 20000;
constexpr int ASSETS = 256;

// A table of numbers and a short name, as most game tables are: its rows allocate nothing.
struct StatRow : ConfigItem {
  int32_t id = 0;
  int16_t level = 0;
  int32_t cost = 0;
  float weight = 0;
  std::string name;
  std::string GetKey() const override { return std::to_string(id); }
};

}  // namespace

const engine::TypeInfo& Reflect(engine::TypeTag<StatRow>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<StatRow>("bench.StatRow")
                                            .Field("id", &StatRow::id)
                                            .Field("level", &StatRow::level)
                                            .Field("cost", &StatRow::cost)
                                            .Field("weight", &StatRow::weight)
                                            .Field("name", &StatRow::name)
                                            .Register();
  return type;
}

namespace {

enum Table { CATALOGUE = 0, STATS = 1 };

struct Fixture {
  fs::path dir;
  std::string tableText[2];
  std::vector<std::string> uris;

  Fixture() {
    // Both sides allocate megabytes per load; keep freed memory in the heap so every
    // iteration measures a warm heap rather than the kernel clearing fresh pages.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    engine::Log::SetTerminalOutput(false);
    dir = fs::temp_directory_path() / ("resources_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "packaged" / "res");
    engine::DataPaths::SetCurrent({dir / "data", dir / "packaged", dir / "builtin"});

    const std::string header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
    std::string& catalogue = tableText[CATALOGUE];
    std::string& stats = tableText[STATS];
    catalogue = stats = header;
    for (int i = 0; i < ROWS; ++i) {
      catalogue += "  <item id=\"" + std::to_string(100000 + i) + "\" editorPath=\"GUI/Panels/Panel" + std::to_string(i) +
                   ".prefab\" desc=\"panel number " + std::to_string(i) + "\"/>\n";
      stats += "  <item id=\"" + std::to_string(100000 + i) + "\" level=\"" + std::to_string(i % 90) + "\" cost=\"" +
               std::to_string(i * 7 % 100000) + "\" weight=\"" + std::to_string(i % 1000) + ".25\" name=\"item" +
               std::to_string(i) + "\"/>\n";
    }
    catalogue += "</resources>\n";
    stats += "</resources>\n";

    auto cfg = engine::ZipWriter::Create(dir / "packaged" / "res" / "normalcfg.bundle");
    (void)cfg->AddBytes("Assets/AssetsPackage/Config/resources.xml", {catalogue.begin(), catalogue.end()});
    (void)cfg->AddBytes("Assets/AssetsPackage/Config/stats.xml", {stats.begin(), stats.end()});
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

// Times build() per iteration and frees what it made outside the timing: tables live as long
// as the process, so only loading counts.
template <class Build>
void TimeWithoutFreeing(benchmark::State& state, Build build) {
  for (auto _ : state) {
    auto made = build();
    benchmark::DoNotOptimize(made.get());
    state.PauseTiming();
    made.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}

template <class Row>
void LoadTable(benchmark::State& state, const char* table) {
  Data();
  TimeWithoutFreeing(state, [&] {
    auto file = std::make_unique<ConfigFile<Row>>(table);
    if (file->GetAllItems().size() != ROWS) state.SkipWithError("table did not load");
    benchmark::DoNotOptimize(file->GetItem("100007"));
    return file;
  });
}

void BM_ConfigFileLoad(benchmark::State& state, Table table) {
  if (table == CATALOGUE) LoadTable<ResourceConfigItem>(state, "resources");
  if (table == STATS) LoadTable<StatRow>(state, "stats");
}

void BM_PugixmlParse(benchmark::State& state, Table table) {
  const std::string& text = Data().tableText[table];
  TimeWithoutFreeing(state, [&] {
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_buffer(text.data(), text.size())) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc->first_child());
    return doc;
  });
}

// The catalogue's rows made straight in code from ready texts, in one vector: no XML, no
// reflection, no key index. Their strings' own allocation bounds any loader of this table.
void BM_CatalogueRowsInCode(benchmark::State& state) {
  std::vector<std::string> paths;
  std::vector<std::string> descriptions;
  for (int i = 0; i < ROWS; ++i) {
    paths.push_back("GUI/Panels/Panel" + std::to_string(i) + ".prefab");
    descriptions.push_back("panel number " + std::to_string(i));
  }
  TimeWithoutFreeing(state, [&] {
    auto rows = std::make_unique<std::vector<ResourceConfigItem>>(ROWS);
    for (int i = 0; i < ROWS; ++i) {
      ResourceConfigItem& row = (*rows)[i];
      row.id = 100000 + i;
      row.editorPath = paths[i];
      row.desc = descriptions[i];
      row.OnItemParsed();
    }
    return rows;
  });
}

// The engine's XML parse alone (pugixml plus its duplicate-attribute check): the share of
// the table load that is not the table code.
void BM_EngineXmlParse(benchmark::State& state) {
  const std::string& text = Data().tableText[CATALOGUE];
  for (auto _ : state) {
    auto doc = engine::XmlDocument::Parse(text, {});
    if (!doc) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc->Root());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}

// The forward scanner alone over the same text: the share of the table load that is reading XML.
void BM_XmlScan(benchmark::State& state) {
  const std::string& text = Data().tableText[CATALOGUE];
  for (auto _ : state) {
    engine::XmlScanner scanner(text);
    size_t attributes = 0;
    while (scanner.Next()) attributes += scanner.Element().attributes.size();
    if (!scanner.Completed()) state.SkipWithError(scanner.DeclineReason().c_str());
    benchmark::DoNotOptimize(attributes);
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

BENCHMARK_CAPTURE(BM_ConfigFileLoad, catalogue, CATALOGUE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PugixmlParse, catalogue, CATALOGUE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueRowsInCode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConfigFileLoad, stats, STATS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PugixmlParse, stats, STATS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineXmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedLoadAsset);
BENCHMARK(BM_HashMapLookup);

BENCHMARK_MAIN();
