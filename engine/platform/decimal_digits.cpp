/*
 * Turns integers and doubles into the digit string and exponent of a Decimal, and rounds that
 * string in decimal. Doubles pass through std::to_chars in scientific form, and FromScientific
 * moves the point in front of the first digit; integers supply their digits directly. A caller
 * asks for enough digits first and then cuts them with RoundTo, so rounding works on decimal
 * digits alone.
 */
#include "engine/platform/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace engine::decimal {
namespace {

// Parses to_chars scientific output "d.ddde+XX".
Decimal FromScientific(std::string_view text, bool negative) {
  Decimal d;
  d.negative = negative;
  // The text must hold an 'e', so the value has to be finite; the formatter answers NaN and
  // infinities before it comes here.
  size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits.push_back(text[i]);
  int exp10 = 0;
  std::string_view expText = text.substr(e + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
  size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) return Decimal{negative, {}, 0};
  d.digits.erase(0, first);
  // The text has one digit before the point and a Decimal has none, hence the + 1: "1.25e+02"
  // becomes digits 125, exponent 3.
  d.exponent = exp10 + 1 - static_cast<int>(first);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

}  // namespace

Decimal FromUnsigned(uint64_t magnitude, bool negative) {
  Decimal d;
  d.negative = negative;
  if (magnitude == 0) return d;
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
  d.digits.assign(buf, end);
  // Taken before the zeros are stripped: 1200 keeps exponent 4 with digits 12.
  d.exponent = static_cast<int>(d.digits.size());
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

Decimal Shortest(double value, bool single) {
  char buf[64];
  double magnitude = std::fabs(value);
  auto res = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(magnitude), std::chars_format::scientific)
                    : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  return FromScientific(std::string_view(buf, res.ptr - buf), std::signbit(value));
}

Decimal Exact(double value, int significant) {
  int exp2 = 0;
  std::frexp(value, &exp2);
  // A double is M * 2^(exp2 - 53); its distance to any decimal tie needs about this many
  // digits beyond the rounding position to show.
  int margin = 2 + static_cast<int>(std::ceil(std::max(0, 54 - exp2) * 0.30103)) + 20;
  // 1100 digits cover the longest double, and the buffer below still has room for the point and
  // exponent.
  int precision = std::clamp(significant + margin, 1, 1100);
  static thread_local std::string buf(1200, '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::scientific,
                           precision - 1);
  return FromScientific(std::string_view(buf.data(), res.ptr - buf.data()), std::signbit(value));
}

void RoundTo(Decimal& d, int count) {
  if (count < 0) d.digits.clear();
  if (d.digits.empty()) {
    d.exponent = 0;
    return;
  }
  if (static_cast<size_t>(count) >= d.digits.size()) return;
  bool up = d.digits[static_cast<size_t>(count)] >= '5';
  d.digits.resize(static_cast<size_t>(count));
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    // The carry ran off the front: 999.5 cut to 3 digits goes from 999, exponent 3, to 1, exponent
    // 4. With count 0 the same branch turns 0.5 into 1.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.exponent += 1;
    } else {
      d.digits[static_cast<size_t>(i)] += 1;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

}  // namespace engine::decimal
