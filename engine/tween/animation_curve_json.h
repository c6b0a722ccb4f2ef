#pragma once
// The stored form of a keyframed curve (docs/formats.md, "Keyframed curve"):
//   {"keys":[{"time":0,"value":1,"inTangent":0,"outTangent":"Infinity"}, ...]}
// Tangents may be "Infinity" or "-Infinity" (stepped keys), which JSON numbers cannot hold.

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/outcome.h"
#include "engine/tween/animation_curve.h"

namespace engine {

nlohmann::json AnimationCurveToJson(const AnimationCurve& curve);
// Errors read "<label>: keys[3].time: <problem>". Times must be finite and distinct; keys may
// come in any order; a missing tangent is 0.
[[nodiscard]] Outcome<AnimationCurve> AnimationCurveFromJson(const nlohmann::json& value,
                                                             std::string_view label = "curve");

}  // namespace engine
