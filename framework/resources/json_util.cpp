/*
 * Reads texts and vectors out of JSON values and writes vectors back as text. TextOf is the common
 * step: TryGetValue returns its result, and VectorFromObject passes it to the float parser, which
 * lets a member be a number or a number in quotes.
 */
#include "framework/resources/json_util.h"

#include "framework/resources/number_text.h"

std::string JsonUtil::TextOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  // Takes the shortest form, so 2.0 becomes "2".
  if (value.is_number_float()) return DoubleToText(value.get<double>());
  return engine::DumpJson(value);
}

bool JsonUtil::IsDataContainkeys(const nlohmann::json& data, const std::vector<std::string>& keys) {
  std::string missing;
  return IsDataContainkeys(data, missing, keys);
}

// With keys a, b, c and only b present, ret is "a, c". Data that is not an object lacks every key;
// an empty key list gives false with ret left empty.
bool JsonUtil::IsDataContainkeys(const nlohmann::json& data, std::string& ret, const std::vector<std::string>& keys) {
  ret.clear();
  if (keys.empty()) return false;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (data.is_object() && data.contains(keys[i])) continue;
    ret += keys[i];
    if (i + 1 != keys.size()) ret += ", ";
  }
  return ret.empty();
}

std::string JsonUtil::TryGetValue(const nlohmann::json& data, std::string_view key, std::string_view defaultValue) {
  if (!data.is_object()) return std::string(defaultValue);
  auto it = data.find(key);
  if (it == data.end() || it->is_null()) return std::string(defaultValue);
  return TextOf(*it);
}

// Anything but an object gives the zero vector rather than a failure, and an absent member keeps
// its 0. A null member does fail, as its text is no number.
engine::Outcome<engine::Vector3> JsonUtil::VectorFromObject(const nlohmann::json& data) {
  engine::Vector3 vec{0, 0, 0};
  if (!data.is_object()) return vec;
  float* components[] = {&vec.x, &vec.y, &vec.z};
  const char* names[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    auto it = data.find(names[i]);
    if (it == data.end()) continue;
    engine::Outcome<float> value = ParseFloatText<float>(TextOf(*it));
    if (!value) return engine::Fail(std::string("member ") + names[i] + ": " + value.Error());
    *components[i] = *value;
  }
  return vec;
}

engine::Outcome<engine::Vector3> JsonUtil::ConvertJsonToVector3(std::string_view json) {
  if (json.empty()) return engine::Vector3{0, 0, 0};
  engine::Outcome<nlohmann::json> parsed = engine::ParseJson(json, {.singleQuotedStrings = true});
  if (!parsed) return engine::Fail(parsed.Error());
  return VectorFromObject(*parsed);
}

// The single quotes are not standard JSON; ConvertJsonToVector3 reads them because it turns on
// singleQuotedStrings.
std::string JsonUtil::ConvertVector3ToJsonStr(const engine::Vector3& vec3) {
  return "{'x':" + FloatToText(vec3.x) + ",'y':" + FloatToText(vec3.y) + ",'z':" + FloatToText(vec3.z) + "}";
}

std::string JsonUtil::ConvertVector2ToJsonStr(const engine::Vector2& vec2) {
  return "{'x':" + FloatToText(vec2.x) + ",'y':" + FloatToText(vec2.y) + "}";
}
