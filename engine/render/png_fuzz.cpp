// Outside PNG bytes through the decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/image.h"

// Decodes one fuzzer input and, on success, encodes the image again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  auto image = engine::render::Image::DecodePng(bytes);
  // Undecodable input is a normal outcome, so it just skips encoding.
  if (image) (void)image->EncodePng();
  return 0;
}
