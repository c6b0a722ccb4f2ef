#pragma once
// Key tests, typed reads and vector texts over JSON values, and JSON to reflected records.
// Numbers are read and written without the process locale.

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/outcome.h"
#include "engine/core/json_mapping.h"
#include "engine/math/vector.h"
#include "engine/platform/json_text.h"
#include "engine/platform/outcome.h"

class JsonUtil {
 public:
  // True when the object has every key; false for an empty key list.
  static bool IsDataContainkeys(const nlohmann::json& data, const std::vector<std::string>& keys);
  // The same; ret lists the missing keys, each but the last key of `keys` followed by ", ".
  static bool IsDataContainkeys(const nlohmann::json& data, std::string& ret, const std::vector<std::string>& keys);
  // The member's text form (a string as is, other values as compact JSON), or defaultValue
  // when absent or null.
  static std::string TryGetValue(const nlohmann::json& data, std::string_view key, std::string_view defaultValue);

  // "x", "y", "z" members (numbers or number texts) over (0, 0, 0); a member that is not a
  // number is a failure naming it.
  // (A template only so that text arguments never convert to a JSON value.)
  template <class J>
    requires std::same_as<J, nlohmann::json>
  [[nodiscard]] static engine::Outcome<engine::Vector3> ConvertJsonToVector3(const J& data) {
    return VectorFromObject(data);
  }
  // Accepts the single-quoted member names of the vector texts; zero for empty text.
  [[nodiscard]] static engine::Outcome<engine::Vector3> ConvertJsonToVector3(std::string_view json);
  // "{'x':1.5,'y':0,'z':-2}", each number the shortest text that reads back to the same float.
  static std::string ConvertVector3ToJsonStr(const engine::Vector3& vec3);
  static std::string ConvertVector2ToJsonStr(const engine::Vector2& vec2);

  // A registered record read by field name (engine/core/json_mapping.h).
  template <class T>
  [[nodiscard]] static engine::Outcome<T> ConvetJson(std::string_view json) {
    engine::Outcome<nlohmann::json> parsed = engine::ParseJson(json);
    if (!parsed) return engine::Failure{parsed.Error()};
    return engine::FromJson<T>(*parsed);
  }
  // An empty list for empty text.
  template <class T>
  [[nodiscard]] static engine::Outcome<std::vector<T>> ConvetJsonToList(std::string_view json) {
    if (json.empty()) return std::vector<T>();
    return ConvetJson<std::vector<T>>(json);
  }

  [[nodiscard]] static engine::Outcome<engine::Vector3> VectorFromObject(const nlohmann::json& data);
  // The text form TryGetValue gives.
  static std::string TextOf(const nlohmann::json& value);
};
