#pragma once
// The update server's command line:
//   update-server --root SITE_DIR [--host 127.0.0.1] [--port 8080] [--cert PEM --key PEM]
//                 [--ignore-range] [--drop-after BYTES] [--rate BYTES_PER_S]
//                 [--status PATH=CODE]... [--stall-headers MS] [--wrong-range-start]

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/outcome.h"

namespace update_server {

struct ServerOptions {
  std::filesystem::path root;
  std::string host = "127.0.0.1";
  uint16_t port = 8080;
  std::filesystem::path certFile;  // both set: HTTPS
  std::filesystem::path keyFile;

  // Faults for tests.
  bool ignoreRange = false;                  // answer 200 with the whole file to a Range
  std::optional<uint64_t> dropAfter;         // close after this many body bytes of a response
  uint64_t rateBytesPerSecond = 0;           // 0: as fast as the link goes
  std::map<std::string, int> statusByPath;   // "/update_list.json" -> 500
  uint32_t stallHeadersMs = 0;               // wait before each response's headers
  bool wrongRangeStart = false;              // answer a Range with a 206 that starts elsewhere

  bool Tls() const { return !certFile.empty(); }
};

engine::Outcome<ServerOptions> ParseServerOptions(const std::vector<std::string>& args);

extern const char* const SERVER_USAGE;

}  // namespace update_server
