// One 200 MiB file from tools/update-server over loopback: the engine's web stream copied to a
// file beside `curl -s -o` of the same URL from the same server, in the same run. The stream is
// read the way the downloader reads it (4096-byte chunks, a yield after each) and also with
// larger chunks and without the yield, to show what those two choices cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <vector>

#include "bench/child_process.h"
#include "engine/net/web_stream.h"
#include "tests/update_server_fixture.h"

namespace {

constexpr size_t FILE_SIZE = 200u << 20;

struct DownloadData {
  bench::TempFolder folder{"download_bench"};
  std::filesystem::path site = folder.Path() / "site";
  std::filesystem::path target = folder.Path() / "out.bin";
  std::unique_ptr<test_support::UpdateServerProcess> server;
  std::string url;

  DownloadData() {
    std::filesystem::create_directories(site);
    std::vector<uint8_t> chunk(16u << 20);
    std::ofstream out(site / "pack.zip", std::ios::binary);
    for (size_t done = 0; done < FILE_SIZE; done += chunk.size()) {
      bench::Fill(chunk, done, false);
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(std::min(chunk.size(), FILE_SIZE - done)));
    }
    out.close();
    server = std::make_unique<test_support::UpdateServerProcess>(site);
    url = server->HttpUrl("/pack.zip");
  }
};

DownloadData& Data() {
  static DownloadData s_data;  // destroyed at exit: the server is killed and the folder removed
  return s_data;
}

// args: chunk bytes, yield after each chunk (0/1).
void BM_WebStreamToFile(benchmark::State& state) {
  DownloadData& data = Data();
  const size_t chunkSize = static_cast<size_t>(state.range(0));
  const bool yield = state.range(1) != 0;
  std::vector<std::byte> buffer(chunkSize);
  for (auto _ : state) {
    const int fd = ::open(data.target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    auto stream = engine::net::WebStream::Open(data.url);
    if (!stream->Ok()) {
      state.SkipWithError(stream->Error().c_str());
      ::close(fd);
      break;
    }
    int64_t total = 0;
    std::string error;
    for (;;) {
      auto count = stream->Read(buffer);
      if (!count) {
        error = count.Error();
        break;
      }
      if (*count == 0) break;
      if (::write(fd, buffer.data(), *count) != static_cast<ssize_t>(*count)) {
        error = "write failed";
        break;
      }
      total += static_cast<int64_t>(*count);
      if (yield) sched_yield();
    }
    ::close(fd);
    if (error.empty() && total != static_cast<int64_t>(FILE_SIZE)) error = "short download: " + std::to_string(total) + " bytes";
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_SIZE));
}
BENCHMARK(BM_WebStreamToFile)
    ->Args({4096, 1})
    ->Args({4096, 0})
    ->Args({64 * 1024, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_CurlCommandLine(benchmark::State& state) {
  DownloadData& data = Data();
  for (auto _ : state) bench::RunChild({"curl", "-s", "-o", data.target.string(), data.url});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_SIZE));
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
