#pragma once
// Locale-independent number text, shared by the table parser and the XML helpers: a device
// set to Portuguese or Vietnamese reads "1.5" as 1.5. A failure reason names the text and
// what was expected; a value outside its kind's range is a failure, never a wrapped value.

#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "engine/platform/outcome.h"

// Decimal integer: optional '+' or '-', digits, surrounding white space (space, tab, CR, LF,
// VT, FF). "-0" is 0 for unsigned kinds too.
template <class T>
[[nodiscard]] engine::Outcome<T> ParseIntegerText(std::string_view text);

// Digits with an optional '-', short enough that 64 bits cannot overflow: nearly every table
// cell, read without the general path. Anything else, or a value out of T's range, is left to it.
template <class T>
inline bool ReadPlainInteger(std::string_view text, T& out) {
  const bool negative = !text.empty() && text.front() == '-';
  const size_t first = negative ? 1 : 0;
  if (text.size() == first || text.size() - first > 18) return false;
  uint64_t magnitude = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
    if (digit > 9) return false;
    magnitude = magnitude * 10 + digit;
  }
  if constexpr (std::is_signed_v<T>) {
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) return false;
    out = static_cast<T>(negative ? 0 - magnitude : magnitude);  // wraps to the negative value
  } else {
    if (magnitude > std::numeric_limits<T>::max() || (negative && magnitude != 0)) return false;
    out = static_cast<T>(magnitude);
  }
  return true;
}

// Digits with an optional '-' and fraction, no exponent or space: what ParseFloatText reads
// them as. Anything else, or a value out of T's range, is left to it.
template <class T>
inline bool ReadPlainFloat(std::string_view text, T& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const bool negative = begin != end && *begin == '-';
  const char* digits = negative ? begin + 1 : begin;
  if (digits == end || *digits < '0' || *digits > '9') return false;
  // Few enough digits that the digits as an integer and the power of ten below them are both
  // exact in T: one division is then correctly rounded, as from_chars would give.
  constexpr size_t EXACT_DIGITS = std::is_same_v<T, float> ? 7 : 15;
  static constexpr T POWERS[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  static_assert(std::size(POWERS) > EXACT_DIGITS);
  if (static_cast<size_t>(end - digits) <= EXACT_DIGITS + 1) {
    uint64_t mantissa = 0;
    size_t count = 0;
    const char* point = nullptr;
    const char* p = digits;
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
      if (digit <= 9) {
        mantissa = mantissa * 10 + digit;
        ++count;
      } else if (*p == '.' && point == nullptr) {
        point = p;
      } else {
        break;
      }
    }
    if (p == end && count <= EXACT_DIGITS) {
      const T value = static_cast<T>(mantissa) / POWERS[point == nullptr ? 0 : end - point - 1];
      out = negative ? -value : value;
      return true;
    }
  }
  auto [stop, error] = std::from_chars(begin, end, out, std::chars_format::fixed);
  return error == std::errc() && stop == end;
}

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
