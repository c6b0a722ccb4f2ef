/*
 * Works on views into the caller's text without copying it, so a returned view is valid only as
 * long as that text. SeparatedPiece builds on the rest: it splits at sp1, trims a piece, splits it
 * at sp2 and compares the parsed number with the key.
 */
#include "framework/i18n/separated_text.h"

#include <charconv>

namespace i18ntext {
namespace {

// Length of the white-space code point that starts `text`, or 0.
size_t WhiteSpaceAt(std::string_view text) {
  if (text.empty()) return 0;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead == ' ' || (lead >= 0x09 && lead <= 0x0D)) return 1;
  if (text.size() >= 2 && lead == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (text.size() < 3) return 0;
  // The bytes are packed as they stand, not decoded: U+3000 is E3 80 80 and compares as 0xE38080.
  uint32_t cp = (uint32_t{lead} << 16) | (uint32_t{byte(1)} << 8) | byte(2);
  bool space = cp == 0xE19A80                          // U+1680
               || (cp >= 0xE28080 && cp <= 0xE2808A)   // U+2000..U+200A
               || cp == 0xE280A8 || cp == 0xE280A9     // U+2028, U+2029
               || cp == 0xE280AF || cp == 0xE2819F     // U+202F, U+205F
               || cp == 0xE38080;                      // U+3000
  return space ? 3 : 0;
}

// Length of the white-space code point that ends `text`, or 0.
size_t WhiteSpaceBefore(std::string_view text) {
  // A length counts only when one white-space character fills the whole suffix. For text ending in
  // U+3000, lengths 1 and 2 find nothing and 3 matches.
  for (size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    if (WhiteSpaceAt(text.substr(text.size() - length)) == length) return length;
  }
  return 0;
}

}  // namespace

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  // A separator is a whole UTF-8 sequence, so a byte match never starts inside a character.
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string_view Trim(std::string_view text) {
  while (size_t n = WhiteSpaceAt(text)) text.remove_prefix(n);
  while (size_t n = WhiteSpaceBefore(text)) text.remove_suffix(n);
  return text;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  text = Trim(text);
  bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  // from_chars accepts '-' but not '+', so the plus is removed by hand; without this test "+-5"
  // would then parse as -5.
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string_view> SeparatedPiece(std::string_view text, std::string_view key, std::string_view sp1,
                                               std::string_view sp2) {
  std::optional<int32_t> wanted = ParseInt32(key);
  // Two empty optionals compare equal, so without this return a key that does not parse would
  // match a piece whose number does not parse.
  if (!wanted) return std::nullopt;
  for (std::string_view piece : Split(text, sp1)) {
    std::vector<std::string_view> parts = Split(Trim(piece), sp2);
    // For key "2" in "1:a;2:b:c;2: d", the piece "2:b:c" has three parts and is skipped, so the
    // result is "d".
    if (parts.size() == 2 && ParseInt32(parts[0]) == wanted) return Trim(parts[1]);
  }
  return std::nullopt;
}

}  // namespace i18ntext
