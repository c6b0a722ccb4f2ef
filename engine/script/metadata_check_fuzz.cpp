// Assembly images from outside: the checks must never read out of bounds themselves.
#include <cstddef>
#include <cstdint>

#include "engine/script/metadata_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)engine::script::CheckAssemblyMetadata({data, size});
  return 0;
}
