#pragma once
// The one composite formatter: "{index[,alignment][:format]}" items as in C# string.Format,
// with "{{" and "}}" for literal braces. Numbers use the invariant culture ('.' decimal point,
// ',' group separator) and never the process locale.
//
// Format specifiers for numbers (letter, optional precision): D (integers: minimum digits),
// X/x (integers: hex, negative values as two's complement of their own width), F (fixed),
// N (fixed with groups), E/e (scientific, three exponent digits), G/g (general), P (percent,
// "12.50 %"), R (round trip). With no specifier a float prints its shortest round-trip text.
// Any other specifier is a custom pattern ("0.00", "#,##0", "00", "0.#", "0%", sections with
// ';'), read as .NET reads it (custom_number_format.h). Strings and bools ignore the
// specifier, as C# does for types without one.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

// One argument of a composite format; keeps its own copy of a string argument.
class FormatArg {
 public:
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  FormatArg(T value) : m_bytes(sizeof(T)) {
    if constexpr (std::is_signed_v<T>) {
      m_value = static_cast<int64_t>(value);
    } else {
      m_value = static_cast<uint64_t>(value);
    }
  }
  FormatArg(bool value) : m_value(value) {}
  FormatArg(char value) : m_value(std::string(1, value)) {}
  FormatArg(float value) : m_value(static_cast<double>(value)), m_single(true) {}
  FormatArg(double value) : m_value(value) {}
  FormatArg(std::string_view value) : m_value(std::string(value)) {}
  FormatArg(const char* value) : m_value(std::string(value ? value : "")) {}
  FormatArg(std::string value) : m_value(std::move(value)) {}

  // The argument as "{0}" would print it.
  std::string ToString() const;
  // The argument formatted with one specifier ("X2", "N3", "" for the default), as a value's
  // ToString(format) would. Throws FormatError (position 0) for a specifier the kind lacks.
  std::string ToString(std::string_view spec) const;

 private:
  friend class Formatter;
  std::variant<int64_t, uint64_t, double, bool, std::string> m_value;
  uint8_t m_bytes = 8;    // width of the original integer type, for two's complement hex
  bool m_single = false;  // a float argument: shortest text of the float, not of the double
};

// A malformed format string; the message names the position and the problem.
class FormatError : public std::invalid_argument {
 public:
  FormatError(size_t position, const std::string& problem, std::string_view format);
  size_t Position() const { return m_position; }

 private:
  size_t m_position;
};

// Throws FormatError for an unclosed or stray brace, an index without its argument, a bad
// alignment or a specifier the argument's kind does not support.
std::string FormatWith(std::string_view format, std::span<const FormatArg> args);

// The same without throwing, for format texts that come from data (localised strings).
struct [[nodiscard]] FormatResult {
  std::string text;   // empty on failure
  std::string error;  // the FormatError message; empty on success
  bool Ok() const { return error.empty(); }
};
FormatResult TryFormatWith(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatWith(format, {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatWith(format, list);
  }
}

}  // namespace engine
