// Extraction of a 200 MiB zip of many files beside `unzip -o` of the same file.
#include <benchmark/benchmark.h>

#include "bench/child_process.h"
#include "engine/platform/file_test_util.h"
#include "engine/platform/zip_extract.h"
#include "engine/platform/zip_reader.h"
#include "engine/platform/zip_writer.h"

namespace {

constexpr size_t FILE_COUNT = 2000;
constexpr size_t FILE_SIZE = 100u << 10;  // 2000 x 100 KiB = 195 MiB of content
// 2000 x 102,400 = 204,800,000 bytes. This counts extracted content, not the archive's size, so
// both benchmarks report throughput on the same basis.
constexpr uint64_t TOTAL = FILE_COUNT * FILE_SIZE;

// The folder must stay declared before the zip path, whose initializer reads it. Any failure while
// building the archive throws, so nothing is timed against a partial one.
struct ZipData {
  engine::testing::TempDir folder{"zip_extract_bench"};
  std::filesystem::path zip = folder.Path() / "pack.zip";
  ZipData() {
    auto writer = engine::ZipWriter::Create(zip);
    if (!writer) throw std::runtime_error(writer.Error());
    for (size_t i = 0; i < FILE_COUNT; ++i) {
      std::vector<uint8_t> bytes(FILE_SIZE);
      // Mostly text-like assets, every fourth one incompressible like a texture.
      bench::Fill(bytes, i, i % 4 != 0);
      // Spreads the files over 20 directories of 100 each; file 41, for example, lands in dir1.
      std::string name = "Assets/AssetsPackage/dir" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".bytes";
      if (engine::Status added = writer->AddBytes(name, std::move(bytes)); !added) throw std::runtime_error(added.Error());
    }
    if (engine::Status done = writer->Commit(); !done) throw std::runtime_error(done.Error());
  }
};

// Built on the first call and shared by both benchmarks. They call it before their timed loops, so
// the cost of writing the archive is not measured.
ZipData& Data() {
  static ZipData* s_data = new ZipData();
  return *s_data;
}

void BM_ExtractZip(benchmark::State& state) {
  const ZipData& data = Data();
  const auto out = data.folder.Path() / "ours";
  for (auto _ : state) {
    auto reader = engine::ZipReader::OpenFile(data.zip);
    if (!reader) state.SkipWithError(reader.Error().c_str());
    auto stats = engine::ExtractZip(*reader, out);
    if (!stats) state.SkipWithError(stats.Error().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TOTAL));
}

void BM_UnzipOverwrite(benchmark::State& state) {
  const ZipData& data = Data();
  const std::string out = (data.folder.Path() / "unzip").string();
  // Without -o, unzip would stop to ask before replacing the files of the previous iteration; -q
  // keeps its listing out of the report.
  for (auto _ : state) bench::RunChild({"unzip", "-o", "-q", data.zip.string(), "-d", out});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TOTAL));
}

// Real time is needed for a fair comparison, because a child process's work is not charged to this
// process's CPU time.
BENCHMARK(BM_ExtractZip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_UnzipOverwrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
