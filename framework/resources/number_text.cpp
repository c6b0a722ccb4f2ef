/*
 * Converts between numbers and decimal text with from_chars and to_chars, which ignore the process
 * locale. Both parsers trim, deal with the sign themselves, convert the remaining digits and
 * insist that all the text is used; a failure quotes the text as it was passed in, spaces
 * included. The writers give the shortest text that reads back to the same value.
 */
#include "framework/resources/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// A fixed set, unlike std::isspace, whose answer depends on the locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The result points into the caller's buffer; text of spaces only becomes empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace


template <class T>
engine::Outcome<T> ParseIntegerText(std::string_view text) {
  // Text this reader takes is done here; whatever it declines goes through the full parse, which
  // also words the errors.
  if (T plain; ReadPlainInteger(text, plain)) return plain;
  std::string_view body = Trim(text);
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // from_chars would take a second sign; digits only from here.
  if (body.empty() || body.front() < '0' || body.front() > '9')
    return engine::Fail(Quoted(text) + " is not a decimal integer");
  // Parse the magnitude wide, then apply the sign, so the most negative value is reachable.
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
  // Text such as "12x" stops early and fails here. Overflow is let through, to be told apart from
  // bad digits below.
  if (end != body.data() + body.size() && ec != std::errc::result_out_of_range)
    return engine::Fail(Quoted(text) + " is not a decimal integer");
  auto outOfRange = [&] {
    return engine::Fail(Quoted(text) + " is outside the range of " + std::string(NumberKindName<T>()) + " (" +
                        std::to_string(std::numeric_limits<T>::min()) + " to " +
                        std::to_string(std::numeric_limits<T>::max()) + ")");
  };
  if (ec == std::errc::result_out_of_range) {
    // Digits that follow an overflow still have to be digits for the message to be right.
    for (char c : body)
      if (c < '0' || c > '9') return engine::Fail(Quoted(text) + " is not a decimal integer");
    return outOfRange();
  }
  if constexpr (std::is_signed_v<T>) {
    // The negative side reaches one further: for int8_t the limit is 128 with a minus and 127
    // without, so "-128" passes and "128" does not.
    const uint64_t limit = negative ? static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1
                                    : static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (magnitude > limit) return outOfRange();
    // The minimum is returned directly because its magnitude does not fit T: for int64_t, negating
    // the converted value would overflow.
    if (negative) return static_cast<T>(magnitude == limit ? std::numeric_limits<T>::min() : -static_cast<T>(magnitude));
    return static_cast<T>(magnitude);
  } else {
    // "-0" is accepted as 0 for unsigned types; "-5" is out of range.
    if (negative && magnitude != 0) return outOfRange();
    if (magnitude > std::numeric_limits<T>::max()) return outOfRange();
    return static_cast<T>(magnitude);
  }
}

template <class T>
engine::Outcome<T> ParseFloatText(std::string_view text, FloatTextRules rules) {
  std::string_view body = Trim(text);
  // Matched exactly, after trimming: "+INF" or "inf" falls through and is refused as not decimal.
  if (rules.xmlSpecials) {
    if (body == "INF") return std::numeric_limits<T>::infinity();
    if (body == "-INF") return -std::numeric_limits<T>::infinity();
    if (body == "NaN") return std::numeric_limits<T>::quiet_NaN();
  }
  std::string_view digits = body;
  // from_chars takes a minus but no plus, so either sign is removed here and a minus is applied at
  // the end; "-.5" is read as ".5" and returned as -0.5.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // from_chars also reads "inf", "nan" and hexadecimal forms; only decimal text is a number here.
  if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.'))
    return engine::Fail(Quoted(text) + " is not a decimal number");
  T value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  // For float, "1e39" ends here, though it is a valid double.
  if (ec == std::errc::result_out_of_range)
    return engine::Fail(Quoted(text) + " is outside the range of " + std::string(NumberKindName<T>()));
  // Catches "." alone, which passes the first-character test but holds no digits, and "0x10",
  // where reading stops after the 0.
  if (ec != std::errc() || end != digits.data() + digits.size())
    return engine::Fail(Quoted(text) + " is not a decimal number");
  // Negating also keeps the sign of zero, so "-0" gives negative zero.
  return body.front() == '-' ? -value : value;
}

std::string FloatToText(float value) {
  // The shortest form of a double takes at most 24 characters, so 32 is enough here and in
  // DoubleToText.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// Kept apart from FloatToText because the shortest text depends on the type: 0.1f widened to
// double would print as 0.10000000149011612.
std::string DoubleToText(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// The template bodies are in this source file, so other files can link only to the types listed
// here; a new number type needs its own line.
template engine::Outcome<int8_t> ParseIntegerText<int8_t>(std::string_view);
template engine::Outcome<uint8_t> ParseIntegerText<uint8_t>(std::string_view);
template engine::Outcome<int16_t> ParseIntegerText<int16_t>(std::string_view);
template engine::Outcome<uint16_t> ParseIntegerText<uint16_t>(std::string_view);
template engine::Outcome<int32_t> ParseIntegerText<int32_t>(std::string_view);
template engine::Outcome<uint32_t> ParseIntegerText<uint32_t>(std::string_view);
template engine::Outcome<int64_t> ParseIntegerText<int64_t>(std::string_view);
template engine::Outcome<uint64_t> ParseIntegerText<uint64_t>(std::string_view);
template engine::Outcome<float> ParseFloatText<float>(std::string_view, FloatTextRules);
template engine::Outcome<double> ParseFloatText<double>(std::string_view, FloatTextRules);
