#pragma once
// JSON <-> reflected records and lists, by field name.
//
// Reading: a JSON object fills a registered type's serialized members by exact name. Unknown
// keys are ignored (or rejected, for templates), absent keys and null values keep the
// member's current value, nested records start from their current value too. A value of the
// wrong kind is an error naming the field path ("packs[2].size: expected Int32, got String
// \"x\""). Numbers follow ConvertValue: whole numbers only for integer fields, enums by member
// name or declared value, vectors and colours as arrays of 2, 3 or 4 numbers.
//
// Writing: every serialized member (keys in nlohmann::json's sorted order); floats are written
// with their shortest decimal text (0.1f as 0.1), enums by member name.

#include <functional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/outcome.h"
#include "engine/core/reflection_builder.h"

namespace engine {

// How object references are read and written; object templates supply one. Without it a
// reference reads only from null and writes as null.
struct JsonReferenceCodec {
  std::function<Outcome<Value>(const nlohmann::json& reference, const ValueType& target)> read;
  std::function<nlohmann::json(const Object* target)> write;
};

struct JsonReadOptions {
  bool rejectUnknownFields = false;
  const JsonReferenceCodec* references = nullptr;
};

// For messages: "null", "a JSON array", "String \"x\"", "the number 5".
std::string DescribeJson(const nlohmann::json& json);

// `json` as a value of `type`. For a record, `current` (when given) is the starting value.
[[nodiscard]] Outcome<Value> ValueFromJson(const nlohmann::json& json, const ValueType& type,
                                            const JsonReadOptions& options = {}, const Value* current = nullptr);
nlohmann::json ValueToJson(const Value& value, const JsonReferenceCodec* references = nullptr);

// Sets the members of `instance` named by the keys of the JSON object `json`.
[[nodiscard]] Status ReadJsonFields(const nlohmann::json& json, const Instance& instance,
                                            const JsonReadOptions& options = {});
// The serialized members of `instance` as a JSON object.
nlohmann::json WriteJsonFields(const Instance& instance, const JsonReferenceCodec* references = nullptr);

// Fills `into` (a registered record or a std::vector of them, or any member kind) from `json`;
// fields absent from the JSON keep their values. On error `into` may be partly filled.
template <class T>
[[nodiscard]] Status FromJson(const nlohmann::json& json, T& into) {
  Value current = ValueTraits<T>::ToValue(into);
  Outcome<Value> read = ValueFromJson(json, ValueTraits<T>::Type(), {}, &current);
  if (!read) return Failure{read.Error()};
  into = ValueTraits<T>::FromValue(*read);
  return {};
}

// A new T (default-constructed, then filled) from `json`.
template <class T>
[[nodiscard]] Outcome<T> FromJson(const nlohmann::json& json) {
  T out{};
  if (Status read = FromJson(json, out); !read) return Failure{read.Error()};
  return out;
}

template <class T>
nlohmann::json ToJson(const T& value) {
  return ValueToJson(ValueTraits<T>::ToValue(value));
}

}  // namespace engine
