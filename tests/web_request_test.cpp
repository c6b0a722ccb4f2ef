// Web requests over real loopback sockets against tools/update-server, HTTP and HTTPS.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <thread>

#include "engine/core/engine.h"
#include "engine/net/web_request.h"
#include "engine/net/web_stream.h"
#include "engine/runtime/frame_services.h"
#include "tests/update_server_fixture.h"

namespace engine::net {
namespace {

using namespace std::chrono_literals;
using test_support::PatternBytes;
using test_support::TempDir;
using test_support::UpdateServerProcess;

// Under the arm64 emulator everything runs many times slower than the time-outs these assume.
#define SKIP_WHEN_EMULATED() \
  if (std::getenv("ONDREL_EMULATED")) GTEST_SKIP() << "depends on speed"

// The whole body, read 4096 bytes at a time as the downloader does; the failure text if any.
struct Drained {
  std::string body;
  std::string error;
};

// Bytes that came before a failure stay in the body, so a test can check the partial data and the
// error together. A count of zero is the end of the body, which means that an empty error stands
// for a transfer that ended normally.
Drained Drain(WebStream& stream) {
  Drained out;
  std::byte buffer[4096];
  for (;;) {
    auto count = stream.Read(buffer);
    if (!count) {
      out.error = count.Error();
      return out;
    }
    if (*count == 0) return out;
    out.body.append(reinterpret_cast<const char*>(buffer), *count);
  }
}

class WebStreamTest : public ::testing::Test {
 protected:
  // Declared before the site path, which is built from it: members are initialised in the order of
  // their declaration.
  TempDir dir;
  std::filesystem::path site = dir.Path() / "site";
  // At 4096 bytes a read, 300,000 bytes take Drain() at least 74 reads, so the tests also cover
  // how the pieces are joined.
  std::string file = PatternBytes(300'000);
  void SetUp() override { dir.Write("site/packs/a.zip", file); }
};

TEST_F(WebStreamTest, WholeBodyArrivesIntactWithItsHeaders) {
  UpdateServerProcess server(site);
  auto stream = WebStream::Open(server.HttpUrl("/packs/a.zip"));
  ASSERT_TRUE(stream->Ok()) << stream->Error();
  EXPECT_EQ(stream->StatusCode(), 200);
  EXPECT_EQ(stream->ContentLength(), static_cast<int64_t>(file.size()));
  EXPECT_EQ(stream->Header("content-type"), "application/zip");
  // A plain 200 answer is not a resumption, not even at offset 0.
  EXPECT_FALSE(stream->ResumesAt(0));
  Drained drained = Drain(*stream);
  EXPECT_EQ(drained.error, "");
  // Comparing inside EXPECT_TRUE keeps 300,000 binary bytes out of the failure message.
  EXPECT_TRUE(drained.body == file);
  EXPECT_EQ(stream->BytesRead(), static_cast<int64_t>(file.size()));
}

TEST_F(WebStreamTest, RangeAnswersAreCheckedAgainstTheResumeOffset) {
  struct Case {
    const char* name;
    std::vector<std::string> serverArgs;
    long status;
    bool resumes;
    size_t bodyStart;
  };
  const int64_t offset = 123'457;
  // Only a 206 that starts at the requested offset counts as resumed. In the first case the body
  // is the last 300,000 - 123,457 = 176,543 bytes; in the other two it is the whole file from byte
  // 0, which a caller must not append to what it already has. The third case shows that the status
  // 206 alone is not enough.
  const std::vector<Case> cases = {
      {"honoured", {}, 206, true, static_cast<size_t>(offset)},
      {"ignored", {"--ignore-range"}, 200, false, 0},
      {"starting elsewhere", {"--wrong-range-start"}, 206, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server takes its behaviour from its arguments, so each case needs a process of its own.
    UpdateServerProcess server(site, c.serverArgs);
    WebRequestOptions options;
    options.rangeStart = offset;
    auto stream = WebStream::Open(server.HttpUrl("/packs/a.zip"), options);
    ASSERT_TRUE(stream->Ok()) << stream->Error();
    EXPECT_EQ(stream->StatusCode(), c.status);
    EXPECT_EQ(stream->ResumesAt(offset), c.resumes);
    Drained drained = Drain(*stream);
    EXPECT_EQ(drained.error, "");
    EXPECT_TRUE(drained.body == file.substr(c.bodyStart));
    ASSERT_FALSE(server.RequestLog().empty());
    // Proves that the range was really asked for, also in the case where the server ignores it.
    // The open end means "up to the last byte".
    EXPECT_NE(server.RequestLog().back().find("range=bytes=123457-"), std::string::npos) << server.RequestLog().back();
  }
}

TEST_F(WebStreamTest, ErrorStatusesFailTheOpenAsProtocolErrors) {
  UpdateServerProcess server(site, {"--status", "/broken.json=500"});
  struct Case {
    std::string path;
    std::optional<int64_t> rangeStart;
    long status;
  };
  // The third path would lead out of the site folder and back to a file that exists, yet it must
  // give 404. The last case starts at 300,000 while the file's last byte is number 299,999, so no
  // range is left to send.
  const std::vector<Case> cases = {
      {"/missing.zip", std::nullopt, 404},
      {"/broken.json", std::nullopt, 500},
      {"/../site/packs/a.zip", std::nullopt, 404},
      {"/packs/a.zip", static_cast<int64_t>(300'000), 416},  // a complete file asking for more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebRequestOptions options;
    options.rangeStart = c.rangeStart;
    auto stream = WebStream::Open(server.HttpUrl(c.path), options);
    // Open() hands back a stream even when it fails, and that stream carries the result, the
    // status and the error text.
    EXPECT_FALSE(stream->Ok());
    EXPECT_EQ(stream->Result(), WebResult::ProtocolError);
    EXPECT_EQ(stream->StatusCode(), c.status);
    EXPECT_NE(stream->Error().find(std::to_string(c.status)), std::string::npos) << stream->Error();
    EXPECT_NE(stream->Error().find(":" + std::to_string(server.Port())), std::string::npos) << "names the URL";
    std::byte buffer[16];
    // Reading a failed stream is an error and not a count of zero, which a caller would take for
    // an empty body.
    EXPECT_FALSE(stream->Read(buffer).Ok());
  }
}

TEST_F(WebStreamTest, StalledHeadersTimeOutAsAConnectionError) {
  SKIP_WHEN_EMULATED();
  UpdateServerProcess server(site, {"--stall-headers", "5000"});
  WebRequestOptions options;
  options.headerTimeout = 400ms;
  const auto started = std::chrono::steady_clock::now();
  auto stream = WebStream::Open(server.HttpUrl("/packs/a.zip"), options);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(stream->Result(), WebResult::ConnectionError);
  // Status 0 means that no response arrived, which sets this apart from an error status sent by a
  // server.
  EXPECT_EQ(stream->StatusCode(), 0);
  EXPECT_NE(stream->Error().find("no response headers within 400 ms"), std::string::npos) << stream->Error();
  // The lower bound rules out a failure for some quicker reason; the upper one shows that the
  // client gave up by itself and did not sit out the server's delay.
  EXPECT_GE(waited, 400ms);
  EXPECT_LT(waited, 4000ms);
}

TEST_F(WebStreamTest, NoServerIsAConnectionError) {
  // Starting a server and stopping it again yields a port number that was free a moment ago. The
  // number is copied out because the server object ends with the block.
  int port = 0;
  {
    UpdateServerProcess server(site);
    port = server.Port();
  }  // killed: the port is free and refuses connections
  auto stream = WebStream::Open("http://127.0.0.1:" + std::to_string(port) + "/packs/a.zip");
  EXPECT_EQ(stream->Result(), WebResult::ConnectionError);
  EXPECT_NE(stream->Error().find("127.0.0.1"), std::string::npos) << stream->Error();
}

TEST_F(WebStreamTest, ADroppedConnectionFailsTheReadAfterTheBytesThatCame) {
  UpdateServerProcess server(site, {"--drop-after", "100000"});
  auto stream = WebStream::Open(server.HttpUrl("/packs/a.zip"));
  ASSERT_TRUE(stream->Ok()) << stream->Error();
  Drained drained = Drain(*stream);
  EXPECT_NE(drained.error, "") << "a short body is never a success";
  // The 100,000 bytes sent before the drop must all be handed over before the error is, so that a
  // caller can keep them and resume from there.
  EXPECT_TRUE(drained.body == file.substr(0, 100'000)) << drained.body.size();
}

TEST_F(WebStreamTest, ASlowReaderGetsEveryByteOfALargeBody) {
  SKIP_WHEN_EMULATED();
  // Far more than the stream buffers, read slowly: the transfer pauses and resumes.
  const std::string large = PatternBytes(6 << 20, 7);
  dir.Write("site/large.bin", large);
  UpdateServerProcess server(site);
  WebRequestOptions options;
  options.bodyStallTimeout = 1000ms;  // shorter than the reader's long pause
  auto stream = WebStream::Open(server.HttpUrl("/large.bin"), options);
  ASSERT_TRUE(stream->Ok()) << stream->Error();
  std::string body;
  std::byte buffer[4096];
  // The reader rests 100 ms before every 256th read, that is after at most 1 MiB. At read 512 both
  // sleeps apply, 1600 ms in all against a stall limit of 1000 ms, so the test passes only if time
  // in which the reader itself takes nothing is not counted as a stall.
  for (int i = 0;; ++i) {
    if (i % 256 == 0) std::this_thread::sleep_for(100ms);
    if (i == 512) std::this_thread::sleep_for(1500ms);
    auto count = stream->Read(buffer);
    ASSERT_TRUE(count.Ok()) << count.Error();
    if (*count == 0) break;
    body.append(reinterpret_cast<const char*>(buffer), *count);
  }
  EXPECT_TRUE(body == large) << body.size();
}

TEST_F(WebStreamTest, CloseFromAnotherThreadEndsABlockedRead) {
  SKIP_WHEN_EMULATED();
  // At 2000 bytes a second the file would take 150 seconds, so the reader is still inside Drain()
  // when Close() is called after 200 ms.
  UpdateServerProcess server(site, {"--rate", "2000"});
  auto stream = WebStream::Open(server.HttpUrl("/packs/a.zip"));
  ASSERT_TRUE(stream->Ok()) << stream->Error();
  std::atomic<bool> failed{false};
  // The flag becomes true only if Drain() ended with an error: a closed stream must not look like
  // a body that came to its end.
  std::thread reader([&] { failed = !Drain(*stream).error.empty(); });
  std::this_thread::sleep_for(200ms);
  const auto started = std::chrono::steady_clock::now();
  stream->Close();
  // The join comes before the flag is checked and before the stream is destroyed, as the reader
  // uses both. If Close() did not wake the blocked read, the join would last far longer than the 2
  // seconds allowed below.
  reader.join();
  EXPECT_TRUE(failed);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST_F(WebStreamTest, AStalledBodyTimesOut) {
  SKIP_WHEN_EMULATED();
  UpdateServerProcess server(site, {"--rate", "1"});  // one byte a second
  WebRequestOptions options;
  // The next byte is due after a second, so the gap between two bytes is longer than the 300 ms
  // allowed even though the connection stays open.
  options.bodyStallTimeout = 300ms;
  auto stream = WebStream::Open(server.HttpUrl("/packs/a.zip"), options);
  ASSERT_TRUE(stream->Ok()) << stream->Error();
  Drained drained = Drain(*stream);
  EXPECT_NE(drained.error.find("no body data for 300 ms"), std::string::npos) << drained.error;
}

// HTTPS against a CA made by the test.
class WebTlsTest : public WebStreamTest {
 protected:
  // Each folder is declared before the CA that takes its path.
  TempDir caDir{"webca"};
  TempDir otherCaDir{"webca-other"};
  test_support::TestCa ca{caDir.Path()};
  test_support::TestCa otherCa{otherCaDir.Path()};

  // The default "server" certificate covers localhost and the loopback addresses, while
  // "wrong-host" covers only wrong.invalid. The other CA issues a certificate with the right names
  // but a different signer, so a test can break the name and the trust separately.
  void SetUp() override {
    WebStreamTest::SetUp();
    ca.Issue("server");
    ca.Issue("wrong-host", {"wrong.invalid"});
    otherCa.Issue("server");
  }
  // The check is a process-wide setting and a test may install one that refers to its own local
  // variables. TearDown() also runs after a failed ASSERT, so no later test calls into variables
  // that are gone.
  void TearDown() override { WebSettings::SetCertificateCheck({}); }

  std::vector<std::string> Serve(const test_support::TestCa& issuer, const std::string& stem) {
    return {"--cert", issuer.Cert(stem).string(), "--key", issuer.Key(stem).string()};
  }
  // With trustCa false the options name no CA file, and the test's CA is then unknown to this
  // request.
  std::unique_ptr<WebStream> Open(const UpdateServerProcess& server, const std::string& host, bool trustCa = true) {
    WebRequestOptions options;
    if (trustCa) options.caFile = ca.CaFile().string();
    return WebStream::Open(server.Url("https", host, "/packs/a.zip"), options);
  }
};

TEST_F(WebTlsTest, TheTrustedCaVerifiesByNameAndByAddress) {
  UpdateServerProcess server(site, Serve(ca, "server"));
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    auto stream = Open(server, host);
    ASSERT_TRUE(stream->Ok()) << stream->Error();
    EXPECT_TRUE(Drain(*stream).body == file);
  }
}

TEST_F(WebTlsTest, UntrustedOrMisnamedCertificatesAreRejected) {
  struct Case {
    const char* name;
    const test_support::TestCa* issuer;
    const char* stem;
    bool trustCa;
  };
  // Each case breaks one condition and keeps the others: the CA is not named, the signer is a
  // different one, or the certificate lacks the name localhost.
  const std::vector<Case> cases = {
      {"CA not trusted", &ca, "server", false},
      {"signed by another CA", &otherCa, "server", true},
      {"issued for another host", &ca, "wrong-host", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateServerProcess server(site, Serve(*c.issuer, c.stem));
    auto stream = Open(server, "localhost", c.trustCa);
    EXPECT_EQ(stream->Result(), WebResult::ConnectionError);
    EXPECT_EQ(stream->StatusCode(), 0);
    EXPECT_NE(stream->Error(), "");
    // The rejection happens during the handshake, before the request line is sent, so the log
    // holds nothing after the port.
    EXPECT_TRUE(server.RequestLog().empty()) << "no request may reach an unverified server";
  }
}

TEST_F(WebTlsTest, TheCertificateCheckMayAcceptAChainProblemButNeverAWrongName) {
  std::vector<CertificateProblem> seen;
  std::mutex seenMutex;
  // The callback may run on a different thread from the test's, hence the lock. It returns true
  // for whatever it is shown, so a refusal further down cannot come from its answer.
  WebSettings::SetCertificateCheck([&](const CertificateProblem& problem) {
    std::lock_guard lock(seenMutex);
    seen.push_back(problem);
    return true;
  });
  {
    UpdateServerProcess server(site, Serve(otherCa, "server"));
    auto stream = Open(server, "localhost");
    ASSERT_TRUE(stream->Ok()) << stream->Error();
    EXPECT_TRUE(Drain(*stream).body == file);
    // Taken only after the transfer and released at the end of the block, because the callback
    // locks the same mutex during the second Open() below.
    std::lock_guard lock(seenMutex);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().host, "localhost");
    EXPECT_FALSE(seen.front().nameMismatch);
    EXPECT_NE(seen.front().errorText, "");
  }
  seen.clear();
  UpdateServerProcess server(site, Serve(ca, "wrong-host"));
  auto stream = Open(server, "localhost");
  // The callback said yes here as well, but a certificate for another host is still refused; the
  // check is told of the mismatch and cannot overrule it.
  EXPECT_EQ(stream->Result(), WebResult::ConnectionError);
  std::lock_guard lock(seenMutex);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back().nameMismatch);
}

TEST_F(WebTlsTest, TheProcessWideExtraCaIsTrustedBesideTheSystemStore) {
  UpdateServerProcess server(site, Serve(ca, "server"));
  WebSettings::SetExtraCaFile(ca.CaFile().string());
  // The request names no CA file of its own, so only the process-wide one can vouch for the
  // server.
  auto stream = Open(server, "localhost", false);
  // Reset before the assertion, since a failed ASSERT leaves the test at once and the setting
  // would stay for the tests that follow. The open connection is already verified, so its body can
  // still be read.
  WebSettings::SetExtraCaFile("");
  ASSERT_TRUE(stream->Ok()) << stream->Error();
  EXPECT_TRUE(Drain(*stream).body == file);

  WebRequestOptions options;
  // A CA file that cannot be found fails the request, with its name in the error, instead of being
  // passed over.
  options.caFile = (dir.Path() / "no-such-ca.pem").string();
  auto missing = WebStream::Open(server.HttpsUrl("/packs/a.zip"), options);
  EXPECT_EQ(missing->Result(), WebResult::ConnectionError);
  EXPECT_NE(missing->Error().find("no-such-ca.pem"), std::string::npos) << missing->Error();
}

// The whole-body request, completed on the main thread by the frame loop.
class WebRequestTest : public WebStreamTest {
 protected:
  // The base class writes the served file. The engine is reset before the frame services are
  // installed, so they belong to the engine that the test then steps.
  void SetUp() override {
    WebStreamTest::SetUp();
    Engine::Reset();
    InstallFrameServices();
  }
  // Steps frames until the request is done, for at most `limit` of real time.
  static void StepUntilDone(const WebRequest& request, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
      Engine::Step(0.016);
      std::this_thread::sleep_for(2ms);
    }
  }
};

TEST_F(WebRequestTest, CompletesInTheFrameLoopWithBodyProgressAndHandler) {
  // 300,000 bytes at 1,000,000 a second take about 0.3 seconds. The loop below looks every 10 ms,
  // so it has some 30 chances to see a progress between 0 and 1.
  UpdateServerProcess server(site, {"--rate", "1000000"});
  auto request = WebRequest::Get(server.HttpUrl("/packs/a.zip"));
  int completions = 0;
  request->OnComplete([&](WebRequest& done) {
    ++completions;
    EXPECT_TRUE(done.IsDone());
    EXPECT_TRUE(Engine::InFrame()) << "completion runs inside a frame";
  });
  request->Send();
  float lastProgress = 0;
  bool sawPartial = false;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
    const float progress = request->DownloadProgress();
    // Progress may stand still between frames but must not go back.
    EXPECT_GE(progress, lastProgress);
    if (progress > 0 && progress < 1) sawPartial = true;
    lastProgress = progress;
    Engine::Step(0.016);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(sawPartial);
  EXPECT_EQ(request->Result(), WebResult::Success);
  EXPECT_EQ(request->StatusCode(), 200);
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->DownloadProgress(), 1.0f);
  EXPECT_EQ(request->DownloadedBytes(), static_cast<int64_t>(file.size()));
  EXPECT_TRUE(request->Text() == file);
  EXPECT_EQ(request->Bytes().size(), file.size());
}

TEST_F(WebRequestTest, ResultCodesOfFailures) {
  UpdateServerProcess server(site, {"--status", "/update_list.json=503"});
  UpdateServerProcess dropping(site, {"--drop-after", "1000"});
  struct Case {
    std::string url;
    WebResult result;
    long status;
  };
  // The dropped transfer is a connection error although its status is 200: the headers had arrived
  // before the connection broke. Callers therefore have to go by the result and not by the status
  // alone.
  const std::vector<Case> cases = {
      {server.HttpUrl("/update_list.json"), WebResult::ProtocolError, 503},
      {server.HttpUrl("/nothing"), WebResult::ProtocolError, 404},
      {dropping.HttpUrl("/packs/a.zip"), WebResult::ConnectionError, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = WebRequest::Get(c.url);
    request->Send();
    StepUntilDone(*request);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), c.result);
    EXPECT_EQ(static_cast<int>(request->Result()), static_cast<int>(c.result));
    EXPECT_EQ(request->StatusCode(), c.status);
    EXPECT_NE(request->Error().find(c.url), std::string::npos) << request->Error();
  }
}

TEST_F(WebRequestTest, SendAndWaitBlocksUntilDoneAndHonoursTheTotalTimeOut) {
  SKIP_WHEN_EMULATED();
  UpdateServerProcess server(site);
  auto ok = WebRequest::Get(server.HttpUrl("/packs/a.zip"));
  bool handled = false;
  ok->OnComplete([&](WebRequest&) { handled = true; });
  // No frame is stepped before the checks below, so the handler must have run within this call.
  ok->SendAndWait();
  EXPECT_TRUE(ok->IsDone());
  EXPECT_TRUE(handled);
  EXPECT_TRUE(ok->Text() == file);
  Engine::Step(0.016);  // the frame loop's delivery does not complete it twice

  UpdateServerProcess stalled(site, {"--stall-headers", "5000"});
  WebRequestOptions options;
  options.headerTimeout = 0ms;
  options.totalTimeout = 300ms;
  auto late = WebRequest::Get(stalled.HttpUrl("/packs/a.zip"), options);
  const auto started = std::chrono::steady_clock::now();
  late->SendAndWait();
  // Returning within 3 seconds shows that the client ended the wait, not the server.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(late->Result(), WebResult::ConnectionError);
}

TEST_F(WebRequestTest, ABodyOverTheLimitIsADataProcessingError) {
  UpdateServerProcess server(site);
  auto request = WebRequest::Get(server.HttpUrl("/packs/a.zip"));
  // The server answers correctly and the body is 300,000 bytes long, so the failure is the
  // client's own and has a result code apart from connection and protocol errors.
  request->SetMaxBodyBytes(1000);
  request->SendAndWait();
  EXPECT_EQ(request->Result(), WebResult::DataProcessingError);
  EXPECT_NE(request->Error().find("limit of 1000 bytes"), std::string::npos) << request->Error();
}

TEST_F(WebRequestTest, HeadGivesTheLengthWithoutTheBody) {
  UpdateServerProcess server(site);
  WebRequestOptions options;
  // The method in the options replaces GET. An answer to HEAD has no body even if its headers
  // announce a length, so empty text must count as success and not as a short transfer.
  options.method = "HEAD";
  auto request = WebRequest::Get(server.HttpUrl("/packs/a.zip"), options);
  request->SendAndWait();
  EXPECT_EQ(request->Result(), WebResult::Success) << request->Error();
  EXPECT_EQ(request->Text(), "");
}

TEST_F(WebRequestTest, AbortCompletesTheRequestAndADroppedRequestIsForgotten) {
  // At 20,000 bytes a second the file needs 15 seconds, so both transfers are unfinished when they
  // are ended after 100 ms.
  UpdateServerProcess server(site, {"--rate", "20000"});
  auto aborted = WebRequest::Get(server.HttpUrl("/packs/a.zip"));
  int completions = 0;
  aborted->OnComplete([&](WebRequest&) { ++completions; });
  aborted->Send();
  auto dropped = WebRequest::Get(server.HttpUrl("/packs/a.zip"));
  dropped->OnComplete([&](WebRequest&) { ++completions; });
  dropped->Send();
  std::this_thread::sleep_for(100ms);
  // An aborted request still completes and calls its handler, so whoever waits for it is told.
  aborted->Abort();
  dropped.reset();  // its transfer is cancelled; nothing may call into it later
  StepUntilDone(*aborted);
  ASSERT_TRUE(aborted->IsDone());
  EXPECT_EQ(aborted->Result(), WebResult::DataProcessingError);
  EXPECT_NE(aborted->Error().find("aborted"), std::string::npos) << aborted->Error();
  EXPECT_LT(aborted->DownloadedBytes(), static_cast<int64_t>(file.size()));
  // Both handlers raise the same counter. The extra frames give a late completion of the dropped
  // request the chance to show up; the count must stay at the one from the abort.
  for (int i = 0; i < 20; ++i) Engine::Step(0.016);
  EXPECT_EQ(completions, 1);
}

TEST_F(WebRequestTest, FileUrlsReadThePackagedFolder) {
  const std::string url = "file://" + (site / "packs/a.zip").string();
  auto request = WebRequest::Get(url);
  request->Send();
  StepUntilDone(*request);
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Result(), WebResult::Success) << request->Error();
  // A file that was read reports 200 like a web answer, so callers can treat both kinds of URL
  // alike.
  EXPECT_EQ(request->StatusCode(), 200);
  EXPECT_TRUE(request->Text() == file);

  // An empty file is a success with empty text, which keeps it distinct from the missing file
  // below.
  dir.Write("site/empty.bin", "");
  auto empty = WebRequest::Get("file://" + (site / "empty.bin").string());
  empty->SendAndWait();
  EXPECT_EQ(empty->Result(), WebResult::Success) << empty->Error();
  EXPECT_EQ(empty->Text(), "");

  auto missing = WebRequest::Get("file://" + (site / "HotFix/none.dll").string());
  missing->SendAndWait();
  // A missing file is a connection error, unlike a missing page on a server, which is a protocol
  // error with status 404.
  EXPECT_EQ(missing->Result(), WebResult::ConnectionError);
  EXPECT_NE(missing->Error().find("none.dll"), std::string::npos) << missing->Error();
}

}  // namespace
}  // namespace engine::net
