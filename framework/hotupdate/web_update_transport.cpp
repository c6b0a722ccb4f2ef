/*
 * Carries the hot update's requests over the engine's web requests, and holds the certificate rule
 * and the launch of the system's URL handler. Small documents come back whole from FetchText,
 * while OpenStream returns once the headers are in and hands the body over as a PackStream for the
 * caller to read. Failures travel in the result, status and error fields of the returned record.
 */
#include <openssl/x509_vfy.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/net/web_request.h"
#include "engine/net/web_stream.h"
#include "framework/core/game_logger.h"
#include "framework/hotupdate/hot_updater.h"
#include "framework/hotupdate/update_transport.h"

// POSIX leaves it to the program to declare this variable; it passes the current environment on to
// the spawned handler.
extern char** environ;

namespace {

namespace net = engine::net;

class WebStreamBody : public PackStream {
 public:
  // Takes over the stream, which then lives until the last holder of the shared body lets go.
  explicit WebStreamBody(std::unique_ptr<net::WebStream> stream) : m_stream(std::move(stream)) {}
  engine::Outcome<size_t> Read(std::span<std::byte> buffer) override { return m_stream->Read(buffer); }
  void Close() override { m_stream->Close(); }

 private:
  std::unique_ptr<net::WebStream> m_stream;
};

class WebUpdateTransport : public UpdateTransport {
 public:
  FetchedText FetchText(const std::string& url, int timeoutMs) override {
    net::WebRequestOptions options;
    options.connectTimeout = std::chrono::milliseconds(timeoutMs);
    options.headerTimeout = std::chrono::milliseconds(timeoutMs);
    // The same limit covers the whole transfer, so a server that trickles its answer cannot hold
    // the caller longer.
    options.totalTimeout = std::chrono::milliseconds(timeoutMs);
    auto request = net::WebRequest::Get(url, options);
    request->SendAndWait();
    FetchedText fetched;
    // The plain cast relies on the engine's result codes having the same numbers as RequestResult;
    // OpenStream depends on this too.
    fetched.result = static_cast<int>(request->Result());
    fetched.status = request->StatusCode();
    fetched.error = request->Error();
    fetched.body = std::string(request->Text());
    return fetched;
  }

  OpenedStream OpenStream(const std::string& url, std::optional<int64_t> rangeStart, int timeoutMs) override {
    net::WebRequestOptions options;
    options.rangeStart = rangeStart;
    options.connectTimeout = std::chrono::milliseconds(timeoutMs);
    // No total limit is set here, unlike in FetchText, because a large pack may rightly take
    // longer than timeoutMs to read.
    options.headerTimeout = std::chrono::milliseconds(timeoutMs);
    std::unique_ptr<net::WebStream> stream = net::WebStream::Open(url, options);
    OpenedStream opened;
    opened.result = static_cast<int>(stream->Result());
    opened.status = stream->StatusCode();
    opened.error = stream->Error();
    if (stream->Ok()) {
      // Stays false when no offset was asked for or the server starts elsewhere; the caller must
      // then not append the body to bytes it already has. Asked before the move below, which
      // leaves stream empty.
      opened.resumes = rangeStart && stream->ResumesAt(*rangeStart);
      opened.body = std::make_shared<WebStreamBody>(std::move(stream));
    }
    return opened;
  }
};

}  // namespace

std::shared_ptr<UpdateTransport> DefaultUpdateTransport() {
  // Held through a pointer that is not deleted, so threads still running at exit do not lose the
  // transport to static destruction.
  static auto* s_transport = new std::shared_ptr<UpdateTransport>(std::make_shared<WebUpdateTransport>());
  return *s_transport;
}

void InstallCertificateCheck() {
  net::WebSettings::SetCertificateCheck(
      [](const net::CertificateProblem& problem) { return HotUpdater::MyRemoteCertificateValidationCallback(problem); });
}

bool HotUpdater::MyRemoteCertificateValidationCallback(const net::CertificateProblem& problem) {
  // Only an unknown revocation status passes; a wrong name, an unknown issuer or an expired
  // certificate is never accepted.
  return !problem.nameMismatch && problem.errorCode == X509_V_ERR_UNABLE_TO_GET_CRL;
}

void OpenUrlWithSystem(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of setting errno. The URL is passed as
  // one argument without a shell command line, so characters such as & need no quoting here.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    GameLogger::LogError("cannot open " + url + ": xdg-open is not available");
    return;
  }
  // Reaped off the main thread, so the handler leaves no zombie and never blocks a frame.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}
