// GameLogger::Log with the file sink on, beside writing the same bytes straight to the file:
// once with the file opened and closed per message (what the sink does by design, so a crash
// loses no written line), once to one open file with fwrite + fflush per message. The gap
// between the two raw peers is the price of the per-message open and close.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/log/log.h"
#include "framework/core/game_logger.h"

namespace {

const std::string MESSAGE = "[NetworkManager] heartbeat sent, seq 1234, queue 0, rtt 37 ms";
// What the sink appends for a plain log message: text, LF, and the blank line after it.
const std::string FILE_BYTES = MESSAGE + "\n\n";

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("logger_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void PerMessage(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FILE_BYTES.size()));
}

void BM_GameLoggerLog(benchmark::State& state) {
  engine::Log::SetTerminalOutput(false);
  static bool initialised = [] {
    GameLogger::Init(Folder().string());
    return true;
  }();
  benchmark::DoNotOptimize(initialised);
  for (auto _ : state) GameLogger::Log(MESSAGE);
  PerMessage(state);
}
BENCHMARK(BM_GameLoggerLog);

void BM_RawOpenAppendClose(benchmark::State& state) {
  const std::string path = (Folder() / "raw_open_close.txt").string();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    std::fwrite(FILE_BYTES.data(), 1, FILE_BYTES.size(), file);
    std::fclose(file);
  }
  PerMessage(state);
}
BENCHMARK(BM_RawOpenAppendClose);

void BM_RawFwriteFflush(benchmark::State& state) {
  std::FILE* file = std::fopen((Folder() / "raw_open.txt").string().c_str(), "ab");
  for (auto _ : state) {
    std::fwrite(FILE_BYTES.data(), 1, FILE_BYTES.size(), file);
    std::fflush(file);
  }
  std::fclose(file);
  PerMessage(state);
}
BENCHMARK(BM_RawFwriteFflush);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  return 0;
}
