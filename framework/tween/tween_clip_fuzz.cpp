// Parses arbitrary text as a stored tween clip; whatever loads must survive a round trip
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/platform/json_text.h"
#include "framework/tween/tween_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto json = engine::ParseJson(text);
  if (!json) return 0;
  auto clip = Ondrel::Code::TweenClip::FromJson(*json);
  if (!clip) return 0;
  auto again = Ondrel::Code::TweenClip::FromJson(clip->ToJson());
  if (!again || again->ToJson() != clip->ToJson()) std::abort();
  return 0;
}
