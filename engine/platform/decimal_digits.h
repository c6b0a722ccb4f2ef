#pragma once
// Decimal digit strings of integers and doubles, for the number formatters. Internal to
// engine/platform.

#include <cstdint>
#include <string>

namespace engine::decimal {

// A finite number as decimal digits: |value| = 0.d1d2d3... x 10^exponent. No leading or
// trailing zeros; zero has no digits and exponent 0.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool IsZero() const { return digits.empty(); }
};

Decimal FromUnsigned(uint64_t magnitude, bool negative);
// The shortest digits that read back as the same float (`single`) or double.
Decimal Shortest(double value, bool single);
// At least `significant` correct digits, plus enough more that a digit string ending in "5"
// at the rounding position is an exact tie and not an artefact of to_chars' own rounding.
Decimal Exact(double value, int significant);
// Keeps `count` significant digits, rounding half away from zero on the digits held; a count
// below zero leaves zero.
void RoundTo(Decimal& d, int count);

}  // namespace engine::decimal
