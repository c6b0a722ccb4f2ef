/*
 * Feeds arbitrary bytes to ParseWav under libFuzzer and traps if a successful parse reports no
 * channels.
 */
#include <cstddef>
#include <cstdint>

#include "engine/assets/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto audio = engine::ParseWav({data, size}, "fuzz");
  if (audio && audio->channels <= 0) __builtin_trap();
  return 0;
}
