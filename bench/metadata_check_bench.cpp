// The metadata check a script assembly passes before it loads, beside an MD5 of the same bytes
// (one plain pass over the image, which every update already pays for its download).
#include <benchmark/benchmark.h>

#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"
#include "engine/script/metadata_check.h"

namespace {

const std::string& Image() {
  static const std::string* s_image = new std::string(engine::ReadWholeFile(FRAMEWORK_BINDING_DLL).Value());
  return *s_image;
}

std::span<const uint8_t> Bytes() {
  return {reinterpret_cast<const uint8_t*>(Image().data()), Image().size()};
}

void BM_CheckAssemblyMetadata(benchmark::State& state) {
  for (auto _ : state) {
    engine::Status checked = engine::script::CheckAssemblyMetadata(Bytes());
    if (!checked) state.SkipWithError(checked.Error().c_str());
    benchmark::DoNotOptimize(checked);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Image().size()));
}
BENCHMARK(BM_CheckAssemblyMetadata);

void BM_Md5OfTheImage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::crypto::Md5(Bytes()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Image().size()));
}
BENCHMARK(BM_Md5OfTheImage);

}  // namespace

BENCHMARK_MAIN();
