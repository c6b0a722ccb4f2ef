// Format texts come from localisation data: any text must give a result or an error, never
// a crash or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const engine::FormatArg args[] = {42, -7, 3.14159, 0.1f, "text", true, uint8_t{200}, int64_t{-1}};
  std::string_view format(reinterpret_cast<const char*>(data), size);
  (void)engine::TryFormatWith(format, args);
  return 0;
}
