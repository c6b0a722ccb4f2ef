// Request heads and Range values from the network: parsing never crashes and a parsed path
// that passes IsSafePath never climbs out of the site.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/update-server/http/http_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto request = update_server::ParseRequestHead(text, &error)) {
    if (update_server::IsSafePath(request->path) && request->path.find("..") != std::string::npos) {
      const std::string& path = request->path;
      for (size_t at = path.find("/.."); at != std::string::npos; at = path.find("/..", at + 1)) {
        if (at + 3 == path.size() || path[at + 3] == '/') __builtin_trap();
      }
    }
    if (auto range = request->Header("Range")) {
      for (uint64_t fileSize : {uint64_t{0}, uint64_t{1}, uint64_t{1000}}) {
        auto resolved = update_server::ResolveRange(*range, fileSize);
        if (resolved.kind == update_server::ByteRange::Kind::Partial && (resolved.last >= fileSize || resolved.first > resolved.last)) {
          __builtin_trap();
        }
      }
    }
  }
  return 0;
}
