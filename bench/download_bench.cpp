// One 200 MiB pack from tools/update-server over loopback, in one run: the Downloader beside
// `curl -s -o` of the same URL; the web stream copied to a file the way the Downloader copies it
// (4096-byte chunks, a yield after each) and with larger chunks and no yield, to show what those
// two fixed choices cost; then verifying and installing the pack beside `md5sum` and `unzip`.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "engine/log/log.h"
#include "engine/net/web_stream.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/file_test_util.h"
#include "engine/platform/zip_writer.h"
#include "framework/hotupdate/downloader.h"
#include "framework/hotupdate/hot_updater.h"
#include "framework/hotupdate/pack_install.h"
#include "tests/update_server_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t FILE_COUNT = 400;
constexpr size_t FILE_SIZE = 512u << 10;  // 400 incompressible files of 512 KiB: a 200 MiB pack

// Holds the pack, the server that offers it and the folder for all output. Member order matters:
// the paths are built from folder, and since members are destroyed in reverse, the server stops
// before its folder is removed.
struct Site {
  engine::testing::TempDir folder{"download_bench"};
  fs::path site = folder.Path() / "site";
  fs::path pack = site / "pack.zip";
  fs::path target = folder.Path() / "out.bin";
  std::unique_ptr<test_support::UpdateServerProcess> server;
  PackInfo info;

  Site() {
    engine::Log::SetTerminalOutput(false);
    fs::create_directories(site);
    auto writer = engine::ZipWriter::Create(pack);
    if (!writer) throw std::runtime_error(writer.Error());
    for (size_t i = 0; i < FILE_COUNT; ++i) {
      std::vector<uint8_t> bytes(FILE_SIZE);
      // The file's index is the seed, so the contents differ from file to file; false asks for
      // bytes that do not compress, which keeps the pack near its unpacked size.
      bench::Fill(bytes, i, false);
      // Spreads the files over ten folders of 40: file 123 becomes dir3/asset123.bundle.
      std::string name = "dir" + std::to_string(i % 10) + "/asset" + std::to_string(i) + ".bundle";
      if (engine::Status added = writer->AddBytes(name, std::move(bytes)); !added) throw std::runtime_error(added.Error());
    }
    if (engine::Status done = writer->Commit(); !done) throw std::runtime_error(done.Error());
    // Started after Commit, so the pack is complete before it can be requested.
    server = std::make_unique<test_support::UpdateServerProcess>(site);
    auto md5 = engine::crypto::Md5File(pack);
    // The hash and size describe the committed file. About 210 million bytes fit well within the
    // 32-bit size field.
    info = {"1.0.0.1", engine::crypto::ToHex(*md5), static_cast<int32_t>(fs::file_size(pack)),
            server->HttpUrl("/pack.zip")};
    // Points the engine's data paths into the temporary folder, so files placed by them are
    // removed with it.
    engine::DataPaths::SetCurrent({folder.Path() / "data", folder.Path() / "packaged", folder.Path() / "builtin"});
  }
};

Site& Data() {
  static Site s_site;  // destroyed at exit: the server is killed and the folder removed
  return s_site;
}

void Count(benchmark::State& state, int64_t bytes) { state.SetBytesProcessed(state.iterations() * bytes); }

void BM_Downloader(benchmark::State& state) {
  Site& data = Data();
  std::string path = Downloader::PackFilePath(data.info);
  for (auto _ : state) {
    // Removes the file of the previous iteration, so each one has to fetch the whole pack.
    fs::remove(path);
    Downloader downloader(DefaultUpdateTransport());
    downloader.Start(data.info);
    // Start returns before the transfer is over, so the state is polled until it leaves Ready and
    // Ing. Sleeping 200 microseconds at a time costs little against a transfer of this size.
    while (downloader.state() == Downloader::DownloadState::Ready || downloader.state() == Downloader::DownloadState::Ing) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (downloader.state() != Downloader::DownloadState::End) state.SkipWithError("download failed");
  }
  Count(state, data.info.size);
}
// Wall time is what counts, since the work is done outside this thread. Three fixed iterations
// keep a run with such a large pack short.
BENCHMARK(BM_Downloader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CurlCommandLine(benchmark::State& state) {
  Site& data = Data();
  // RunChild throws when curl exits with an error, so a failed request does not pass as a fast
  // one.
  for (auto _ : state) bench::RunChild({"curl", "-s", "-o", data.target.string(), data.info.url});
  Count(state, data.info.size);
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// args: chunk bytes, yield after each chunk (0/1).
void BM_WebStreamToFile(benchmark::State& state) {
  Site& data = Data();
  const size_t chunkSize = static_cast<size_t>(state.range(0));
  const bool yield = state.range(1) != 0;
  std::vector<std::byte> buffer(chunkSize);
  for (auto _ : state) {
    // O_TRUNC empties the file left by the previous iteration; without it the writes would go over
    // old contents.
    const int fd = ::open(data.target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    auto stream = engine::net::WebStream::Open(data.info.url);
    if (!stream->Ok()) {
      state.SkipWithError(stream->Error().c_str());
      ::close(fd);
      break;
    }
    int64_t total = 0;
    std::string error;
    // Copies until Read returns an error or a count of 0, which marks the end of the stream.
    for (;;) {
      auto count = stream->Read(buffer);
      if (!count) {
        error = count.Error();
        break;
      }
      if (*count == 0) break;
      // A write that takes fewer bytes than given counts as failed; it is not continued.
      if (::write(fd, buffer.data(), *count) != static_cast<ssize_t>(*count)) {
        error = "write failed";
        break;
      }
      total += static_cast<int64_t>(*count);
      if (yield) sched_yield();
    }
    ::close(fd);
    // A stream that ends early looks like a normal end, so the total is compared with the pack's
    // size. An earlier error is kept, as it says more.
    if (error.empty() && total != static_cast<int64_t>(data.info.size)) error = "short download: " + std::to_string(total) + " bytes";
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.info.size));
}
// The first pair matches the Downloader, the second drops the yield and the third also enlarges
// the chunk. 200 MiB takes at least 51200 reads of 4096 bytes but only 3200 of 64 KiB.
BENCHMARK(BM_WebStreamToFile)
    ->Args({4096, 1})
    ->Args({4096, 0})
    ->Args({64 * 1024, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_CheckMd5(benchmark::State& state) {
  Site& data = Data();
  HotUpdateSettings settings;
  settings.publicKeyHex = "";
  // Created outside the loop, so only the check of the file is timed.
  HotUpdater updater(settings);
  for (auto _ : state) benchmark::DoNotOptimize(updater.CheckMd5(data.pack.string(), data.info.md5));
  Count(state, data.info.size);
}
BENCHMARK(BM_CheckMd5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Md5sumCommandLine(benchmark::State& state) {
  Site& data = Data();
  for (auto _ : state) bench::RunChild({"md5sum", data.pack.string()});
  Count(state, data.info.size);
}
// The hashing runs in a child process, whose CPU time is not this thread's, hence the wall clock.
BENCHMARK(BM_Md5sumCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Staging every entry, the journal and the renames into place, as the planner installs a pack.
void BM_PackInstall(benchmark::State& state) {
  Site& data = Data();
  // The same folder serves all iterations, so from the second one on the pack is installed over
  // files that are already there.
  fs::path update = data.folder.Path() / "update";
  for (auto _ : state) {
    auto install = PackInstall::Open(data.pack, update);
    if (!install) {
      state.SkipWithError(install.Error().c_str());
      break;
    }
    // Every entry is extracted before Commit, which then puts the whole set in place under the
    // pack's version.
    for (size_t i = 0; i < install->EntryCount(); ++i) {
      if (!install->ExtractEntry(i)) state.SkipWithError("extract failed");
    }
    if (!install->Commit("1.0.0.1", "1.0.0.0")) state.SkipWithError("commit failed");
    install->Finish();
  }
  // Counts the unpacked bytes, 400 * 524288 = 209715200, as the unzip benchmark does, so the two
  // rates can be compared.
  Count(state, static_cast<int64_t>(FILE_COUNT * FILE_SIZE));
}
BENCHMARK(BM_PackInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UnzipCommandLine(benchmark::State& state) {
  Site& data = Data();
  fs::path out = data.folder.Path() / "unzip";
  // The o option overwrites without asking; otherwise unzip would stop to prompt about the files
  // of the previous iteration.
  for (auto _ : state) bench::RunChild({"unzip", "-qo", data.pack.string(), "-d", out.string()});
  Count(state, static_cast<int64_t>(FILE_COUNT * FILE_SIZE));
}
BENCHMARK(BM_UnzipCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
