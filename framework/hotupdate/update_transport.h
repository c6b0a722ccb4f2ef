#pragma once
// How the hot update reaches its server: a whole small document (the list, its signature) and
// a pack body as a stream. The process default runs on the engine's web requests; tests give
// the planner a transport of their own to script server behaviour frame by frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/platform/outcome.h"

// Request result codes as the panel shows them.
enum RequestResult : int {
  kRequestOk = 1,
  kConnectionError = 2,      // no connection, time-out, TLS rejected
  kProtocolError = 3,        // a status outside 2xx
  kDataProcessingError = 4,  // the data could not be used
};

struct FetchedText {
  int result = kRequestOk;
  long status = 0;
  std::string error;  // empty on success; names the URL and the cause
  std::string body;
};

// One response body being read. Read is used by one thread; Close may come from any thread,
// at any time, and makes a pending or later Read fail.
class PackStream {
 public:
  virtual ~PackStream() = default;
  // 0 at the end of the body.
  [[nodiscard]] virtual engine::Outcome<size_t> Read(std::span<std::byte> buffer) = 0;
  virtual void Close() = 0;
};

struct OpenedStream {
  int result = kRequestOk;
  long status = 0;
  std::string error;
  // A 206 whose Content-Range starts exactly at the offset asked for.
  bool resumes = false;
  std::shared_ptr<PackStream> body;  // set when result is kRequestOk
};

class UpdateTransport {
 public:
  virtual ~UpdateTransport() = default;
  // Blocks until the whole body is in or the time-out ends it.
  virtual FetchedText FetchText(const std::string& url, int timeoutMs) = 0;
  // Blocks until the response headers are in. rangeStart asks for bytes from there on.
  virtual OpenedStream OpenStream(const std::string& url, std::optional<int64_t> rangeStart, int timeoutMs) = 0;
};

// The process's transport on the engine's web requests (shared, thread-safe).
std::shared_ptr<UpdateTransport> DefaultUpdateTransport();
// Makes the process's HTTPS connections use the planner's certificate check.
void InstallCertificateCheck();
// Hands an http(s) URL to the system's URL handler.
void OpenUrlWithSystem(const std::string& url);
