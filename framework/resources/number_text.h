#pragma once
// Locale-independent number text, shared by the table parser and the XML helpers: a device
// set to Portuguese or Vietnamese reads "1.5" as 1.5. A failure reason names the text and
// what was expected; a value outside its kind's range is a failure, never a wrapped value.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/platform/outcome.h"

// Decimal integer: optional '+' or '-', digits, surrounding white space (space, tab, CR, LF,
// VT, FF). "-0" is 0 for unsigned kinds too.
template <class T>
[[nodiscard]] engine::Outcome<T> ParseIntegerText(std::string_view text);

struct FloatTextRules {
  // Also "INF", "-INF" and "NaN", the XML forms.
  bool xmlSpecials = false;
};

// Optional sign, digits, optional '.' and fraction, optional exponent, surrounding white
// space. Overflow and underflow of T are failures.
template <class T>
[[nodiscard]] engine::Outcome<T> ParseFloatText(std::string_view text, FloatTextRules rules = {});

// The shortest text that reads back to the same float ("1.5", "0", "-2").
std::string FloatToText(float value);
std::string DoubleToText(double value);

// "Int32", "Byte", "Single", "Double": the kind names used in messages.
template <class T>
constexpr std::string_view NumberKindName() {
  if constexpr (std::is_same_v<T, float>) return "Single";
  else if constexpr (std::is_same_v<T, double>) return "Double";
  else if constexpr (std::is_same_v<T, int8_t>) return "SByte";
  else if constexpr (std::is_same_v<T, uint8_t>) return "Byte";
  else if constexpr (std::is_same_v<T, int16_t>) return "Int16";
  else if constexpr (std::is_same_v<T, uint16_t>) return "UInt16";
  else if constexpr (std::is_same_v<T, int32_t>) return "Int32";
  else if constexpr (std::is_same_v<T, uint32_t>) return "UInt32";
  else if constexpr (std::is_same_v<T, int64_t>) return "Int64";
  else return "UInt64";
}
