// 10,000 I18N::GetStr lookups over a 2,000-key table, beside the same lookups in a plain
// std::unordered_map<std::string, std::string> returning the same copies: the difference is the
// service's own cost (load check, current language, column choice). And a language change
// refreshing 1,000 live I18NText labels through the event bus, beside a plain loop that sets
// the same texts from the plain map on the same labels.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/zip_writer.h"
#include "engine/settings/settings_store.h"
#include "engine/core/scene_object.h"
#include "engine/testing/ui_harness.h"
#include "framework/i18n/i18n.h"
#include "framework/i18n/i18n_text.h"
#include "framework/i18n/language_mgr.h"
#include "framework/resources/bundle_mgr.h"

namespace {

namespace fs = std::filesystem;

constexpr int KEYS = 2000;
constexpr int LOOKUPS = 10000;

// 7919 shares no factor with 2,000, so 2,000 consecutive values of i give every key once, in
// scattered order: i = 0, 1, 2 yield key_0, key_1919, key_1838. The 10,000 lookups therefore ask
// for each key five times, and all of them are in the table.
std::string Key(int i) { return "key_" + std::to_string(i * 7919 % KEYS); }
std::string English(int i) { return "English text number " + std::to_string(i); }

// A config bundle with the table, the settings store in a temp folder, the language English.
struct Fixture {
  Fixture() {
    // The process id in the name keeps two runs at the same time from writing the same bundle.
    fs::path root = fs::temp_directory_path() / ("i18n_bench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    engine::DataPaths::SetCurrent({root / "data", root / "packaged", root / "builtin"});
    (void)engine::SettingsStore::Shared();
    std::string table = "<i18nAppStrings>\n";
    for (int i = 0; i < KEYS; ++i) {
      table += "<item key=\"key_" + std::to_string(i) + "\" value_zh=\"中文 " + std::to_string(i) + "\" english=\"" +
               English(i) + "\" Vietnamese=\"Tiếng Việt " + std::to_string(i) + "\"/>\n";
      // The plain map gets the same English text under the same key as the row above, so both
      // kinds of lookup copy the same bytes.
      plain.emplace("key_" + std::to_string(i), English(i));
    }
    table += "</i18nAppStrings>\n";
    fs::path bundle = root / "normalcfg.bundle";
    auto writer = engine::ZipWriter::Create(bundle);
    (void)writer->AddBytes("Assets/AssetsPackage/Config/i18nAppStrings.xml",
                           std::vector<uint8_t>(table.begin(), table.end()));
    (void)writer->Commit();
    // Order matters: the archive is committed before it is loaded, and both the bundle and the
    // language are in place before Reload runs.
    BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(bundle);
    LanguageMgr::instance().ChangeLanguageType(static_cast<int>(LanguageType::English));
    I18N::instance().Reload();
    // The key strings are built once here, so neither timed lookup loop pays for formatting them.
    for (int i = 0; i < LOOKUPS; ++i) keys.push_back(Key(i));
  }
  std::unordered_map<std::string, std::string> plain;
  std::vector<std::string> keys;
};

// Built by the first benchmark that asks, ahead of its timed loop, then reused by the later ones.
// It is never deleted, so nothing in it is torn down at exit.
Fixture& Shared() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_GetStr(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    for (const std::string& key : f.keys) benchmark::DoNotOptimize(I18N::GetStr(key));
  }
  state.SetItemsProcessed(state.iterations() * LOOKUPS);
}
BENCHMARK(BM_GetStr);

void BM_PlainMapLookup(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    for (const std::string& key : f.keys) {
      auto found = f.plain.find(key);
      // One arm is a temporary and the other an lvalue, so the expression yields a new
      // std::string: a hit pays for a real copy of the text.
      benchmark::DoNotOptimize(found == f.plain.end() ? std::string() : found->second);
    }
  }
  state.SetItemsProcessed(state.iterations() * LOOKUPS);
}
BENCHMARK(BM_PlainMapLookup);

constexpr int LABELS = 1000;

struct Labels {
  Labels() {
    for (int i = 0; i < LABELS; ++i) {
      auto* label = ui.AddRect("label" + std::to_string(i), {0, 0, 200, 30}).GetSceneObject()->AddComponent<I18NText>();
      // Key(i) does not repeat below 2,000, so the 1,000 labels have 1,000 different ids.
      label->i18NId = Key(i);
      labels.push_back(label);
    }
  }
  // Declared first so that it exists before the constructor body adds labels to it and outlives
  // the vector, whose pointers own nothing.
  engine::testing::UiHarness ui;
  std::vector<I18NText*> labels;
};

void BM_LanguageChangeRefreshesLabels(benchmark::State& state) {
  Shared();
  Labels labels;
  int language = 0;
  for (auto _ : state) {
    // Goes 2, 0, 2, 0, so no two successive iterations ask for the same language.
    language = language == 2 ? 0 : 2;
    LanguageMgr::instance().ChangeLanguageType(language);
  }
  state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_LanguageChangeRefreshesLabels);

void BM_PlainLoopSetsTexts(benchmark::State& state) {
  Fixture& f = Shared();
  Labels labels;
  for (auto _ : state) {
    for (I18NText* label : labels.labels) {
      auto found = f.plain.find(label->i18NId);
      label->SetText(found == f.plain.end() ? std::string() : found->second);
    }
  }
  state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_PlainLoopSetsTexts);

}  // namespace

BENCHMARK_MAIN();
