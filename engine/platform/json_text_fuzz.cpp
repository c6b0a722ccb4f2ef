// Parses arbitrary text as JSON, with and without the lenient options, and dumps what parses.
#include <cstddef>
#include <cstdint>

#include "engine/platform/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (engine::JsonParseOptions options : {engine::JsonParseOptions{}, engine::JsonParseOptions{true, true}})
    if (auto value = engine::ParseJson(text, options)) (void)engine::DumpJson(*value);
  return 0;
}
