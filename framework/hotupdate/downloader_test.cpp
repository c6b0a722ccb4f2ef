/*
 * Runs the downloader against scripted in-memory servers and compares its final state, the
 * requests it sent and the bytes left on disk. The first test walks a table of leftovers and
 * server behaviours, the second covers a 416 answer, and the third closes a stream in mid-body.
 * Start returns before the body is copied, so tests that need the outcome poll through WaitFinal
 * before they look at the file.
 */
#include "framework/hotupdate/downloader.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/hotupdate/hot_update_test_util.h"

namespace hotupdate_test {
namespace {

class DownloaderTest : public HotUpdateFolders {};

// Sleeps at least 100 microseconds per round, so it gives up after two seconds or more. On a
// timeout it returns the unfinished state, which makes the caller's comparison fail instead of
// hanging the run.
Downloader::DownloadState WaitFinal(const Downloader& d) {
  for (int i = 0; i < 20000; ++i) {
    auto state = d.state();
    if (state != Downloader::DownloadState::Ready && state != Downloader::DownloadState::Ing) return state;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return d.state();
}

TEST_F(DownloaderTest, ResumesOnlyWhatTheServerContinues) {
  std::string body(10000, '\0');
  // The pattern repeats every 256 bytes, so data appended from a wrong offset shows up: byte 4000
  // is 96 while byte 100 is 188 (both modulo 256).
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
  const std::string url = "http://updates.test/p";
  PackInfo pack{"1.0.0.1", Md5Hex(body), static_cast<int32_t>(body.size()), url};
  fs::path file = Writable() / pack.md5;

  struct Case {
    const char* name;
    std::optional<std::string> leftover;
    std::function<void(SiteFile&)> server;
    std::vector<std::string> requests;
    Downloader::DownloadState state;
    std::string finalFile;
  };
  // With 4096-byte reads the 10000-byte body arrives as 4096, 4096 and 1808, so a drop after 8192
  // falls exactly between two reads. A leftover of 4000 bytes must produce "bytes=4000-". When the
  // server answers that with 200, the same response is used from the start; a 206 from offset 100
  // cannot be used, hence the second request without a range.
  const Case cases[] = {
      {"fresh", std::nullopt, [](SiteFile&) {}, {"GET " + url}, Downloader::DownloadState::End, body},
      {"resumed with 206", body.substr(0, 4000), [](SiteFile&) {}, {"GET " + url + " bytes=4000-"},
       Downloader::DownloadState::End, body},
      {"range ignored: restarted", body.substr(0, 4000), [](SiteFile& f) { f.ignoreRange = true; },
       {"GET " + url + " bytes=4000-"}, Downloader::DownloadState::End, body},
      {"206 from another offset: fetched whole", body.substr(0, 4000), [](SiteFile& f) { f.wrongRangeStart = 100; },
       {"GET " + url + " bytes=4000-", "GET " + url}, Downloader::DownloadState::End, body},
      {"longer than the pack: restarted without Range", body + "tail", [](SiteFile&) {}, {"GET " + url},
       Downloader::DownloadState::End, body},
      {"already complete: no request", body, [](SiteFile&) {}, {}, Downloader::DownloadState::End, body},
      {"404: nothing written", std::nullopt, [](SiteFile& f) { f.status = 404; }, {"GET " + url},
       Downloader::DownloadState::ConnectionError, ""},
      {"dropped: the bytes so far stay", std::nullopt, [](SiteFile& f) { f.dropAfter = 4096 * 2; }, {"GET " + url},
       Downloader::DownloadState::DataProcessingError, body.substr(0, 4096 * 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one pack and so one file path; bytes left by the previous case would be
    // resumed by the next.
    fs::remove_all(Writable());
    if (c.leftover) WriteText(file, *c.leftover);
    // A new site per case keeps scripted faults from leaking into the next one.
    auto site = std::make_shared<MemorySite>(trace);
    (*site)[url].body = body;
    c.server((*site)[url]);
    trace.Clear();
    Downloader downloader(site);
    downloader.Start(pack);
    EXPECT_EQ(WaitFinal(downloader), c.state);
    EXPECT_EQ(trace.Only("GET "), c.requests);
    EXPECT_EQ(ReadText(file), c.finalFile);
    if (c.state == Downloader::DownloadState::End) {
      EXPECT_EQ(downloader.curDownloadSize(), pack.size);
    }
  }
}

TEST_F(DownloaderTest, A416ToAResumeMeansTheFileIsComplete) {
  const std::string url = "http://updates.test/p";
  std::string body = "whole pack";
  auto site = std::make_shared<MemorySite>(trace);
  (*site)[url].body = body;
  WriteText(Writable() / Md5Hex(body), body);
  // The list claims more bytes than the server has: the server answers 416 to the resume.
  Downloader downloader(site);
  // The leftover holds 10 bytes and the list claims 15, so the downloader asks for bytes from 10
  // on, which is already the end of the server's body.
  downloader.Start({"1.0.0.1", Md5Hex(body), static_cast<int32_t>(body.size() + 5), url});
  // Read without waiting: no body follows a 416, so Start itself must have set the final state.
  EXPECT_EQ(downloader.state(), Downloader::DownloadState::End);
  EXPECT_EQ(ReadText(Writable() / Md5Hex(body)), body);
}

TEST_F(DownloaderTest, DisposeDuringTheBodyStopsTheWriter) {
  class EndlessBody : public PackStream {
   public:
    engine::Outcome<size_t> Read(std::span<std::byte> buffer) override {
      if (m_closed) return engine::Fail("stream closed");
      // Claims a full buffer without filling it; only the byte count matters here, and the stream
      // has no end of its own.
      return buffer.size();
    }
    void Close() override { m_closed = true; }
    // Atomic because the test's thread closes the stream while the writer thread reads it.
    std::atomic<bool> m_closed{false};
  };
  class EndlessSite : public UpdateTransport {
   public:
    FetchedText FetchText(const std::string&, int) override { return {}; }
    OpenedStream OpenStream(const std::string&, std::optional<int64_t>, int) override {
      return {kRequestOk, 200, {}, false, std::make_shared<EndlessBody>()};
    }
  };
  Downloader downloader(std::make_shared<EndlessSite>());
  // A pack of 1 GiB keeps the download from finishing by size before Dispose is called.
  downloader.Start({"1.0.0.1", std::string(32, 'a'), 1 << 30, "http://updates.test/p"});
  while (downloader.curDownloadSize() < 100000) std::this_thread::yield();
  downloader.Dispose();
  EXPECT_EQ(WaitFinal(downloader), Downloader::DownloadState::DataProcessingError);
  int64_t stopped = downloader.curDownloadSize();
  // A writer that was still running would raise the count during this pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(downloader.curDownloadSize(), stopped);
}

}  // namespace
}  // namespace hotupdate_test
