#pragma once
// What a web request asks for and how its failures are classified. Shared by WebStream (the body
// as a stream a thread reads) and WebRequest (the whole body, completed on the main thread).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

// The request's result code; the numbers are part of the script contract.
enum class WebResult : int {
  InProgress = 0,
  Success = 1,
  ConnectionError = 2,      // no connection, TLS rejected, time-out, dropped or short body
  ProtocolError = 3,        // the server answered with a status outside 2xx
  DataProcessingError = 4,  // the body could not be handled (over the size limit, aborted)
};

const char* WebResultName(WebResult result);

struct WebRequestOptions {
  std::string method = "GET";  // GET or HEAD
  std::vector<std::pair<std::string, std::string>> headers;
  // Asks for bytes [rangeStart, end): sends "Range: bytes=N-". Check the answer with
  // WebStream::ResumesAt: a server may ignore the range (200) or start elsewhere.
  std::optional<int64_t> rangeStart;
  std::chrono::milliseconds connectTimeout{5000};
  // From the start of the request until the final response headers are in (connect, TLS,
  // redirects and the server's think time included).
  std::chrono::milliseconds headerTimeout{5000};
  // Longest wait for the next body byte once headers are in; zero waits for ever. Time the
  // reader leaves the stream full does not count.
  std::chrono::milliseconds bodyStallTimeout{30000};
  // Whole request, body included; zero means none.
  std::chrono::milliseconds totalTimeout{0};
  int maxRedirects = 5;  // http and https only
  // Extra CA file for this request; empty uses the process-wide one (WebSettings).
  std::string caFile;
};

// A certificate that failed verification. Passed to the process-wide certificate check, which
// may accept it; the host name is always verified as well and a mismatch is never accepted.
struct CertificateProblem {
  std::string host;
  int depth = 0;            // 0 is the server's own certificate
  int errorCode = 0;        // OpenSSL X509_V_ERR_* value
  std::string errorText;    // e.g. "unable to get local issuer certificate"
  std::string subject;      // one-line subject of the certificate at depth
  bool nameMismatch = false;
};

// Process-wide settings of every request. Set them at start-up, before the first request; they
// are read when a request starts (thread-safe).
class WebSettings {
 public:
  // Trusted beside the system's CA store (PEM, one or more certificates); empty for none.
  static void SetExtraCaFile(std::string path);
  static std::string ExtraCaFile();

  // Called on the web thread for each verification failure; true accepts that failure. Without
  // a check every failure rejects the connection. Must not block or touch game state.
  using CertificateCheck = std::function<bool(const CertificateProblem&)>;
  static void SetCertificateCheck(CertificateCheck check);
  static CertificateCheck GetCertificateCheck();
};

}  // namespace engine::net
