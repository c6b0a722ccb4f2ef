#pragma once
// UTF-8 text helpers for localised strings: splitting at a separator that may be a full-width
// character ("；", "："), trimming every Unicode white space (U+3000 included) and reading
// decimal integers the way the script's int.Parse does.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace i18ntext {

// Pieces between each occurrence of `separator` (empty pieces kept). An empty separator gives
// the whole text as one piece.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

// Without leading and trailing white space (ASCII and Unicode spaces, line and paragraph
// separators, U+0085, U+00A0, U+1680, U+2000–U+200A, U+202F, U+205F, U+3000).
std::string_view Trim(std::string_view text);

// An optional sign and decimal digits, white space around them allowed, within int32 range.
std::optional<int32_t> ParseInt32(std::string_view text);

// In a text such as "1:first;2:second" (sp1 ";", sp2 ":"), the trimmed text numbered `key`;
// nullopt when no piece has exactly two parts with that number (a number that does not parse,
// on either side, never matches).
std::optional<std::string_view> SeparatedPiece(std::string_view text, std::string_view key, std::string_view sp1,
                                               std::string_view sp2);

}  // namespace i18ntext
