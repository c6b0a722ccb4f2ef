// Parses arbitrary text as a stored curve; whatever loads must survive a round trip unchanged
// and evaluate without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/platform/json_text.h"
#include "engine/tween/animation_curve_json.h"

// Called by the fuzzer once per input. Text that does not parse or load is an ordinary outcome and
// returns 0; only a broken round trip aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto json = engine::ParseJson(text);
  if (!json) return 0;
  auto curve = engine::AnimationCurveFromJson(*json);
  if (!curve) return 0;
  auto again = engine::AnimationCurveFromJson(engine::AnimationCurveToJson(*curve));
  // The sizes must match before the loop indexes both key lists.
  if (!again || again->Keys().size() != curve->Keys().size()) std::abort();
  for (size_t i = 0; i < curve->Keys().size(); ++i) {
    const engine::Keyframe& a = curve->Keys()[i];
    const engine::Keyframe& b = again->Keys()[i];
    // Plain float comparison is enough, because the loader lets no NaN into a key.
    if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent || a.outTangent != b.outTangent) {
      std::abort();
    }
  }
  (void)curve->Evaluate(curve->Keys().empty() ? 0.0f : curve->Keys()[0].time + 0.5f);
  return 0;
}
