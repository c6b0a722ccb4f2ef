/*
 * Converts between JSON and SpObject values, and between bytes and hex text. Going in, the schema
 * leads: ToSpObject handles one struct and ElementFromJson one value, calling each other for
 * nested structs, and the first error stops the whole conversion with its text passed up
 * unchanged. Going out, SpObjectToJson needs no schema and follows the type each value carries.
 * The two directions share the $int, $double and $bin wrapper objects, so a change to one form has
 * to be made on both sides.
 */
#include "tools/sproto/sproto_json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "framework/net/sproto/sp_codec.h"

using nlohmann::json;

namespace {

// Up to 2^53 a double holds every integer exactly; 2^53 + 1 already rounds to 2^53, so readers
// that keep JSON numbers as doubles would change it.
constexpr int64_t EXACT_DOUBLE_LIMIT = int64_t{1} << 53;

std::string Where(const SpType& type, const SpField& field) { return "field '" + field.Name + "' of type '" + type.Name() + "'"; }

// The whole text must be one decimal integer. "12x" stops at the x and fails the pointer check,
// while empty text and values outside 64 bits fail through ec.
bool ParseInt64(std::string_view text, int64_t& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// A container is named, not dumped: dumping recurses and the input may be nested without bound.
std::string Describe(const json& value) {
  if (value.is_object()) return "an object";
  if (value.is_array()) return "an array";
  // Strings with invalid UTF-8 would make dump throw by default; the replace handler lets the
  // error message be built anyway.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool ToSpObject(const SpType& type, const json& value, SpObject& out, int depth, std::string& error);

// Converts a single value. For an array field ToSpObject calls it once per element, so IsArray
// plays no part here. depth is that of the struct holding the field.
bool ElementFromJson(const SpType& type, const SpField& field, const json& value, SpObject& out, int depth,
                     std::string& error) {
  auto fail = [&](const std::string& what) {
    error = Where(type, field) + ": " + what + ", got " + Describe(value);
    return false;
  };
  switch (field.Kind) {
    case SpFieldKind::Integer: {
      // Requiring exactly one key means an object with anything beside $int is refused instead of
      // having the rest ignored.
      if (value.is_object() && value.size() == 1 && value.contains("$int") && value["$int"].is_string()) {
        int64_t v;
        if (!ParseInt64(value["$int"].get<std::string>(), v)) return fail("bad $int");
        out = field.IsDecimal() ? SpObject(static_cast<double>(v)) : SpObject::FromInteger(v);
        return true;
      }
      // Must come before the integer tests: a 3 given for a decimal field is then stored as the
      // double 3.0, not as an integer.
      if (field.IsDecimal() && value.is_number()) {
        out = SpObject(value.get<double>());
        return true;
      }
      // Tested before is_number_integer, which is also true for unsigned numbers.
      // 9223372036854775808 would otherwise be converted to int64_t and turn negative instead of
      // being refused.
      if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return fail("integer beyond 64 bits");
        out = SpObject::FromInteger(static_cast<int64_t>(v));
        return true;
      }
      if (value.is_number_integer()) {
        out = SpObject::FromInteger(value.get<int64_t>());
        return true;
      }
      // Fractional numbers end up here for a plain integer field, even 1.0, since JSON parsing
      // stores them as floating point.
      return fail(field.IsDecimal() ? "expected a number" : "expected an integer");
    }
    case SpFieldKind::Double:
      if (value.is_number()) {
        out = SpObject(value.get<double>());
        return true;
      }
      if (value.is_object() && value.size() == 1 && value.contains("$double") && value["$double"].is_string()) {
        std::string text = value["$double"].get<std::string>();
        if (text == "inf") out = SpObject(std::numeric_limits<double>::infinity());
        else if (text == "-inf") out = SpObject(-std::numeric_limits<double>::infinity());
        else if (text == "nan") out = SpObject(std::numeric_limits<double>::quiet_NaN());
        else return fail("bad $double");
        return true;
      }
      return fail("expected a number");
    case SpFieldKind::Boolean:
      if (!value.is_boolean()) return fail("expected a boolean");
      out = SpObject(value.get<bool>());
      return true;
    case SpFieldKind::String:
    case SpFieldKind::Binary:
      if (value.is_string()) {
        // A plain string is also accepted for a binary field and its bytes are taken as they are;
        // $bin is for bytes that do not form valid text.
        out = field.Kind == SpFieldKind::String ? SpObject(value.get<std::string>()) : SpObject::FromBytes(value.get<std::string>());
        return true;
      }
      if (value.is_object() && value.size() == 1 && value.contains("$bin") && value["$bin"].is_string()) {
        std::vector<uint8_t> bytes;
        std::string hexError;
        if (!FromHex(value["$bin"].get<std::string>(), bytes, hexError)) return fail("bad $bin (" + hexError + ")");
        out = SpObject::FromBytes(bytes);
        return true;
      }
      return fail("expected a string");
    case SpFieldKind::Struct:
      // Checked here as well as in ToSpObject so that the error names the field and not just the
      // nested type.
      if (!value.is_object()) return fail("expected an object");
      return ToSpObject(*field.Type, value, out, depth + 1, error);
  }
  return fail("unsupported");
}

bool ToSpObject(const SpType& type, const json& value, SpObject& out, int depth, std::string& error) {
  if (!value.is_object()) {
    error = "type '" + type.Name() + "' needs a JSON object";
    return false;
  }
  // Checked before any member is visited, so recursion ends one level past the limit however deep
  // the input goes. Depth 64 passes and 65 fails.
  if (depth > SpCodec::MAX_DEPTH) {
    error = "type '" + type.Name() + "': nested deeper than " + std::to_string(SpCodec::MAX_DEPTH);
    return false;
  }
  // Starts as an empty table, so {} gives a table with no entries. Fields absent from the JSON
  // stay absent and get no default.
  out = SpObject(SpObject::ArgType::Table, {});
  for (const auto& [key, item] : value.items()) {
    const SpField* field = type.GetFieldByName(key);
    if (!field) {
      error = "type '" + type.Name() + "' has no field '" + key + "'";
      return false;
    }
    SpObject converted;
    if (field->IsArray) {
      if (!item.is_array()) {
        error = Where(type, *field) + ": expected an array";
        return false;
      }
      converted = SpObject(SpObject::ArgType::Array, {});
      for (const json& element : item) {
        SpObject one;
        // Elements keep the depth of the enclosing struct; only entering a struct adds one.
        if (!ElementFromJson(type, *field, element, one, depth, error)) return false;
        converted.Append(std::move(one));
      }
    } else if (!ElementFromJson(type, *field, item, converted, depth, error)) {
      return false;
    }
    out.Insert(key, std::move(converted));
  }
  return true;
}

}  // namespace

// The top-level struct counts as depth 0. On failure out may already have been replaced by an
// empty or partly filled table, so use it only after true.
bool JsonToSpObject(const SpType& type, const json& value, SpObject& out, std::string& error) {
  return ToSpObject(type, value, out, 0, error);
}

json SpObjectToJson(const SpObject& value) {
  switch (value.Type()) {
    case SpObject::ArgType::Table: {
      // Created explicitly as an object so that an empty table becomes {} and not null; the array
      // case does the same for [].
      json object = json::object();
      value.ForEachEntry([&](std::string_view key, const SpObject& item) { object[std::string(key)] = SpObjectToJson(item); });
      return object;
    }
    case SpObject::ArgType::Array: {
      json array = json::array();
      value.ForEachElement([&](const SpObject& item) { array.push_back(SpObjectToJson(item)); });
      return array;
    }
    case SpObject::ArgType::Boolean: return value.AsBoolean();
    case SpObject::ArgType::Int:
    case SpObject::ArgType::Long: {
      int64_t v = value.AsLong();
      // 9007199254740992 is still written as a number, while 9007199254740993 becomes {"$int":
      // "9007199254740993"}.
      if (v > EXACT_DOUBLE_LIMIT || v < -EXACT_DOUBLE_LIMIT) return json{{"$int", std::to_string(v)}};
      return v;
    }
    case SpObject::ArgType::Double: {
      double d = value.AsDouble();
      // JSON has no literal for NaN or infinity, and the library would print null for them, losing
      // the value.
      if (std::isnan(d)) return json{{"$double", "nan"}};
      if (std::isinf(d)) return json{{"$double", d > 0 ? "inf" : "-inf"}};
      return d;
    }
    case SpObject::ArgType::String: return std::string(value.AsString());
    case SpObject::ArgType::Bytes: return json{{"$bin", ToHex(value.AsBytes())}};
    case SpObject::ArgType::Null: return nullptr;
  }
  return nullptr;
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 15];
  }
  return text;
}

// Only the ends are trimmed, so a space between digits is an error. Odd length leaves out
// untouched, while a bad digit leaves the bytes decoded before it.
bool FromHex(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
  auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (text.size() % 2) {
    error = "hex text has odd length " + std::to_string(text.size());
    return false;
  }
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = digit(text[i]);
    int low = digit(text[i + 1]);
    if (high < 0 || low < 0) {
      // The offset counts from the first character after trimming: " 0g" reports offset 1.
      error = "not a hex digit at offset " + std::to_string(high < 0 ? i : i + 1);
      return false;
    }
    out.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}
