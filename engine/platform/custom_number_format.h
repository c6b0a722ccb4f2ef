#pragma once
// Custom numeric patterns ("0.00", "#,##0", "00", "0.#", "0%", "0.0E+00", "#;(#);zero") with
// the invariant culture, as .NET formats them. Internal to the composite formatter.
//
// A double is first cut to 15 significant digits and a float to 7 (what .NET does before it
// applies a pattern), then rounded half away from zero to the places the pattern shows. A
// value that rounds to zero prints without a minus sign.

#include <string>
#include <string_view>

#include "engine/platform/decimal_digits.h"

namespace engine::decimal {

// Significant digits a floating value keeps before a custom pattern applies.
constexpr int DOUBLE_CUSTOM_DIGITS = 15;
constexpr int SINGLE_CUSTOM_DIGITS = 7;

// True when `spec` is a custom pattern rather than a standard one (a letter and digits).
bool IsCustomPattern(std::string_view spec);

std::string FormatCustom(Decimal value, std::string_view pattern);

}  // namespace engine::decimal
