// MD5 of a 256 MiB file (warm in the page cache) beside md5sum of the same file.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "bench/child_process.h"
#include "engine/platform/crypto.h"
#include "engine/platform/file_test_util.h"

namespace {

constexpr size_t FILE_SIZE = 256u << 20;

struct Md5Data {
  engine::testing::TempDir folder{"md5_bench"};
  // Members are initialised in declaration order, so folder must stay above this line, which uses
  // its path.
  std::filesystem::path file = folder.Path() / "data.bin";
  Md5Data() {
    std::vector<uint8_t> chunk(16u << 20);
    // The stream closes when the constructor returns, so its buffered bytes are written out before
    // Data() hands the file to a benchmark.
    std::ofstream out(file, std::ios::binary);
    // 256 MiB in 16 MiB chunks is exactly 16 writes. With a size that is not a multiple of the
    // chunk, the file would be longer than the byte count the benchmarks report.
    for (size_t done = 0; done < FILE_SIZE; done += chunk.size()) {
      bench::Fill(chunk, done, false);
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    }
  }
};

Md5Data& Data() {
  static Md5Data* s_data = new Md5Data();  // created at first use, before any timing
  return *s_data;
}

void BM_Md5File(benchmark::State& state) {
  const auto& file = Data().file;
  for (auto _ : state) {
    auto digest = engine::crypto::Md5File(file);
    if (!digest) state.SkipWithError(digest.Error().c_str());
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_SIZE));
}

void BM_Md5sum(benchmark::State& state) {
  const std::string file = Data().file.string();
  for (auto _ : state) bench::RunChild({"md5sum", file});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_SIZE));
}

BENCHMARK(BM_Md5File)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
// Wall time is needed here because the hashing runs in a child process, whose CPU time is not
// counted as this one's.
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
