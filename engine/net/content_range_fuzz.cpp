// Content-Range values come from any server: parsing never crashes and a parsed range is
// consistent.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/net/web_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto range = engine::net::ParseContentRange(std::string_view(reinterpret_cast<const char*>(data), size));
  if (range && (range->first < 0 || range->last < range->first || (range->total && *range->total <= range->last))) {
    __builtin_trap();
  }
  return 0;
}
