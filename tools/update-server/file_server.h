#pragma once
// A static HTTP/1.1 file server for the demo and the tests: GET and HEAD, keep-alive, one byte
// range per request (206 with Content-Range, 416 past the end), HTTPS with a certificate and
// key, and the fault switches of ServerOptions. Each request is logged as one line on `log`:
//   GET /packs/x.zip range=bytes=10- -> 206 90
// Not a production server: it binds loopback only and trusts the folder it serves.

#include <cstdint>
#include <memory>
#include <ostream>

#include "tools/update-server/server_options.h"

namespace update_server {

class FileServer {
 public:
  // Binds at once (throws std::system_error naming the address when it cannot); `log` must
  // outlive the server.
  FileServer(ServerOptions options, std::ostream& log);
  ~FileServer();
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;

  uint16_t Port() const;
  // Serves on the calling thread until Stop (thread-safe) or SIGINT/SIGTERM.
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace update_server
