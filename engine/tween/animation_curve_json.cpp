/*
 * Writes curves as JSON and reads them back with strict checks. Reading works from the outer
 * object down to each key and field, stops at the first problem and returns it with the path to
 * the bad member, so a partly loaded curve is never handed out. Numbers are written as doubles,
 * which hold a float exactly, so narrowing on the way back restores the same float.
 */
#include "engine/tween/animation_curve_json.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace engine {
namespace {

constexpr const char* POSITIVE_INFINITY = "Infinity";
constexpr const char* NEGATIVE_INFINITY = "-Infinity";

nlohmann::json TangentToJson(float tangent) {
  if (std::isinf(tangent)) return tangent > 0 ? POSITIVE_INFINITY : NEGATIVE_INFINITY;
  if (std::isnan(tangent)) return 0.0;  // never produced by the engine; stored as flat
  return static_cast<double>(tangent);
}

// A float from a JSON number in float range; for tangents also the two infinity texts.
std::optional<float> ReadFloat(const nlohmann::json& member, bool allowInfinity, std::string& problem) {
  // Only tangents take this branch. A string given for time or value falls through to the number
  // check and is reported as the wrong type.
  if (allowInfinity && member.is_string()) {
    const auto& text = member.get_ref<const std::string&>();
    if (text == POSITIVE_INFINITY) return std::numeric_limits<float>::infinity();
    if (text == NEGATIVE_INFINITY) return -std::numeric_limits<float>::infinity();
    problem = "text other than \"Infinity\" or \"-Infinity\"";
    return std::nullopt;
  }
  if (!member.is_number()) {
    problem = std::string("expected a number, found ") + member.type_name();
    return std::nullopt;
  }
  // Read as double so the range can be checked before narrowing: 1e39 fits a double but not a
  // float, and converting it unchecked would be undefined.
  double number = member.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    problem = "number out of float range";
    return std::nullopt;
  }
  return static_cast<float>(number);
}

}  // namespace

nlohmann::json AnimationCurveToJson(const AnimationCurve& curve) {
  // Starts as an explicit array so that an empty curve is written as [] and not null.
  nlohmann::json keys = nlohmann::json::array();
  for (const Keyframe& key : curve.Keys()) {
    keys.push_back({{"time", static_cast<double>(key.time)},
                    {"value", static_cast<double>(key.value)},
                    {"inTangent", TangentToJson(key.inTangent)},
                    {"outTangent", TangentToJson(key.outTangent)}});
  }
  return {{"keys", std::move(keys)}};
}

Outcome<AnimationCurve> AnimationCurveFromJson(const nlohmann::json& value, std::string_view label) {
  const std::string prefix = std::string(label) + ": ";
  if (!value.is_object()) return Fail(prefix + "expected an object, found " + value.type_name());
  auto keys = value.find("keys");
  if (keys == value.end()) return Fail(prefix + "no \"keys\" member");
  if (!keys->is_array()) return Fail(prefix + "keys: expected an array, found " + keys->type_name());

  AnimationCurve curve;
  for (size_t i = 0; i < keys->size(); ++i) {
    const nlohmann::json& entry = (*keys)[i];
    // The index is the key's position in the input, which may differ from its place in the sorted
    // curve.
    const std::string where = prefix + "keys[" + std::to_string(i) + "]";
    if (!entry.is_object()) return Fail(where + ": expected an object, found " + entry.type_name());
    // Tangents start at 0, so skipping an absent optional member leaves them flat.
    Keyframe key;
    struct Field {
      const char* name;
      float* out;
      bool required;
      bool allowInfinity;
    };
    // Columns are name, destination, required, infinity allowed. Row order decides which problem
    // is reported first when a key has several.
    const Field fields[] = {{"time", &key.time, true, false},
                            {"value", &key.value, true, false},
                            {"inTangent", &key.inTangent, false, true},
                            {"outTangent", &key.outTangent, false, true}};
    for (const Field& field : fields) {
      auto member = entry.find(field.name);
      if (member == entry.end()) {
        if (field.required) return Fail(where + ": no \"" + field.name + "\" member");
        continue;
      }
      std::string problem;
      std::optional<float> number = ReadFloat(*member, field.allowInfinity, problem);
      if (!number) return Fail(where + "." + field.name + ": " + problem);
      *field.out = *number;
    }
    // ReadFloat has already refused a non-finite time, so a negative result here can only mean a
    // duplicate. The curve's constructor would drop such a key silently; stored data gets an
    // error.
    if (curve.AddKey(key) < 0) return Fail(where + ".time: a key at this time already exists");
  }
  return curve;
}

}  // namespace engine
