// One 200 MiB pack served by tools/update-server over loopback: the Downloader (4096-byte
// chunks, a yield after each) beside `curl -s -o` of the same URL and beside a plain reader of
// the same web stream with 1 MiB reads and no yield, which is the cost of the fixed buffer and
// yield. Then verify and install of that pack beside `md5sum` and `unzip`.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "bench/child_process.h"
#include "engine/log/log.h"
#include "engine/net/web_stream.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/zip_writer.h"
#include "framework/hotupdate/downloader.h"
#include "framework/hotupdate/hot_updater.h"
#include "framework/hotupdate/pack_install.h"
#include "tests/update_server_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t FILE_COUNT = 400;
constexpr size_t FILE_SIZE = 512u << 10;  // 400 x 512 KiB = 200 MiB

struct Site {
  bench::TempFolder folder{"download_bench"};
  fs::path site = folder.Path() / "site";
  fs::path pack = site / "pack.zip";
  std::unique_ptr<test_support::UpdateServerProcess> server;
  PackInfo info;

  Site() {
    engine::Log::SetTerminalOutput(false);
    fs::create_directories(site);
    auto writer = engine::ZipWriter::Create(pack);
    if (!writer) throw std::runtime_error(writer.Error());
    for (size_t i = 0; i < FILE_COUNT; ++i) {
      std::vector<uint8_t> bytes(FILE_SIZE);
      bench::Fill(bytes, i, i % 4 != 0);
      std::string name = "dir" + std::to_string(i % 10) + "/asset" + std::to_string(i) + ".bundle";
      if (engine::Status added = writer->AddBytes(name, std::move(bytes)); !added) throw std::runtime_error(added.Error());
    }
    if (engine::Status done = writer->Commit(); !done) throw std::runtime_error(done.Error());
    server = std::make_unique<test_support::UpdateServerProcess>(site);
    auto md5 = engine::crypto::Md5File(pack);
    info = {"1.0.0.1", engine::crypto::ToHex(*md5), static_cast<int32_t>(fs::file_size(pack)),
            server->HttpUrl("/pack.zip")};
    engine::DataPaths::SetCurrent({folder.Path() / "data", folder.Path() / "packaged", folder.Path() / "builtin"});
  }
};

Site& Data() {
  static Site* s_site = new Site();
  return *s_site;
}

void Count(benchmark::State& state, int64_t bytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Downloader(benchmark::State& state) {
  Site& data = Data();
  std::string path = Downloader::PackFilePath(data.info);
  for (auto _ : state) {
    fs::remove(path);
    Downloader downloader(DefaultUpdateTransport());
    downloader.Start(data.info);
    while (downloader.state() == Downloader::DownloadState::Ready || downloader.state() == Downloader::DownloadState::Ing) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (downloader.state() != Downloader::DownloadState::End) state.SkipWithError("download failed");
  }
  Count(state, data.info.size);
}

void BM_CurlPeer(benchmark::State& state) {
  Site& data = Data();
  fs::path out = data.folder.Path() / "curl.zip";
  for (auto _ : state) bench::RunChild({"curl", "-s", "-o", out.string(), data.info.url});
  Count(state, data.info.size);
}

// The same stream read in 1 MiB pieces without a yield: what the 4096-byte chunks cost.
void BM_WebStreamLargeReads(benchmark::State& state) {
  Site& data = Data();
  fs::path out = data.folder.Path() / "large.zip";
  std::vector<std::byte> buffer(1 << 20);
  for (auto _ : state) {
    auto stream = engine::net::WebStream::Open(data.info.url);
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (;;) {
      auto n = stream->Read(buffer);
      if (!n || *n == 0) break;
      if (::write(fd, buffer.data(), *n) != static_cast<ssize_t>(*n)) break;
    }
    ::close(fd);
  }
  Count(state, data.info.size);
}

void BM_CheckMd5(benchmark::State& state) {
  Site& data = Data();
  HotUpdateSettings settings;
  settings.publicKeyHex = "";
  HotUpdater updater(settings);
  for (auto _ : state) benchmark::DoNotOptimize(updater.CheckMd5(data.pack.string(), data.info.md5));
  Count(state, data.info.size);
}

void BM_Md5sumPeer(benchmark::State& state) {
  Site& data = Data();
  for (auto _ : state) bench::RunChild({"md5sum", data.pack.string()});
  Count(state, data.info.size);
}

void BM_PackInstall(benchmark::State& state) {
  Site& data = Data();
  fs::path update = data.folder.Path() / "update";
  for (auto _ : state) {
    auto install = PackInstall::Open(data.pack, update);
    if (!install) {
      state.SkipWithError(install.Error().c_str());
      break;
    }
    for (size_t i = 0; i < install->EntryCount(); ++i) {
      if (!install->ExtractEntry(i)) state.SkipWithError("extract failed");
    }
    if (!install->Commit("1.0.0.1", "1.0.0.0")) state.SkipWithError("commit failed");
    install->Finish();
  }
  Count(state, static_cast<int64_t>(FILE_COUNT * FILE_SIZE));
}

void BM_UnzipPeer(benchmark::State& state) {
  Site& data = Data();
  fs::path out = data.folder.Path() / "unzip";
  for (auto _ : state) bench::RunChild({"unzip", "-qo", data.pack.string(), "-d", out.string()});
  Count(state, static_cast<int64_t>(FILE_COUNT * FILE_SIZE));
}

BENCHMARK(BM_Downloader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WebStreamLargeReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CheckMd5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Md5sumPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PackInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
