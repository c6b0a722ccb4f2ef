/*
 * Expands composite format texts by walking them once with a cursor: Run copies literal text and
 * hands each '{' to Item, which reads index, alignment and specifier and pads the result. Value
 * then picks the overload for the argument's stored kind, either for a custom pattern or for a
 * letter specifier. Numbers become a Decimal, are rounded there, and only then reach one of the
 * Render functions, which print digits without rounding again. Problems in the text leave through
 * Fail as a FormatError, which TryFormatWith turns into a returned message.
 */
#include "engine/platform/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/platform/custom_number_format.h"
#include "engine/platform/decimal_digits.h"

namespace engine {
namespace {

using decimal::Decimal;
using decimal::Exact;
using decimal::FromUnsigned;
using decimal::RoundTo;
using decimal::Shortest;

constexpr int MAX_PRECISION = 99;
constexpr int MAX_WIDTH = 1'000'000;  // per index and alignment, so a typo cannot allocate gigabytes
// Shortest round-trip text switches to exponent notation beyond this many integer digits.
constexpr int DOUBLE_GENERAL_DIGITS = 15;
// Number also recognises a float argument by this value, so it must stay different from
// DOUBLE_GENERAL_DIGITS.
constexpr int SINGLE_GENERAL_DIGITS = 7;

// Positions outside the stored digits read as '0'. That restores stripped trailing zeros, and a
// negative index gives the zeros after the point: 0.05 is digit 5 with exponent -1, so index -1 is
// '0' and index 0 is '5'.
char DigitAt(const Decimal& d, int index) {
  return index >= 0 && static_cast<size_t>(index) < d.digits.size() ? d.digits[static_cast<size_t>(index)] : '0';
}

std::string Grouped(std::string integer) {
  std::string out;
  int n = static_cast<int>(integer.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes wherever a multiple of three digits remains: 1234567 gets one before the 2 and
    // one before the 5. The input must carry no sign, since the sign would count as a digit.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(integer[static_cast<size_t>(i)]);
  }
  return out;
}

// `d` already rounded to `decimals` places.
std::string RenderFixed(const Decimal& d, int decimals, bool groups) {
  std::string integer;
  // The exponent is the number of integer digits, so digits 12 with exponent 4 print as 1200. At
  // zero or below the loop adds nothing and the next line supplies the single 0.
  for (int i = 0; i < d.exponent; ++i) integer.push_back(DigitAt(d, i));
  if (integer.empty()) integer.push_back('0');
  std::string out = d.negative ? "-" : "";
  out += groups ? Grouped(std::move(integer)) : integer;
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 0; i < decimals; ++i) out.push_back(DigitAt(d, d.exponent + i));
  }
  return out;
}

std::string ExponentText(int exponent, int minDigits, bool plusSign) {
  std::string out = exponent < 0 ? "-" : (plusSign ? "+" : "");
  std::string digits = std::to_string(std::abs(exponent));
  // Pads but never cuts: 4 becomes 004 with three digits wanted, and 308 stays whole with two.
  if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
  return out + digits;
}

// `d` already rounded to decimals + 1 significant digits.
std::string RenderScientific(const Decimal& d, int decimals, char e) {
  std::string out = d.negative ? "-" : "";
  out.push_back(DigitAt(d, 0));
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 1; i <= decimals; ++i) out.push_back(DigitAt(d, i));
  }
  out.push_back(e);
  // The Decimal's point stands before the first digit and the printed one after it, hence the - 1.
  // Zero has exponent 0 and would show E-001 without its own case.
  return out + ExponentText(d.digits.empty() ? 0 : d.exponent - 1, 3, true);
}

// Trailing zeros gone; exponent form when the integer part would exceed `maxDigits` digits or
// the number is below 0.0001.
std::string RenderGeneral(const Decimal& d, int maxDigits, char e) {
  if (d.digits.empty()) return d.negative ? "-0" : "0";
  std::string out = d.negative ? "-" : "";
  int scale = d.exponent;
  int n = static_cast<int>(d.digits.size());
  // 0.0001 is digit 1 with exponent -3 and stays plain, while 0.00001 has exponent -4 and prints
  // as 1E-05.
  if (scale > maxDigits || scale < -3) {
    out.push_back(d.digits[0]);
    if (n > 1) out.append(".").append(d.digits, 1);
    out.push_back(e);
    return out + ExponentText(scale - 1, 2, true);
  }
  if (scale <= 0) {
    out.append("0.").append(static_cast<size_t>(-scale), '0').append(d.digits);
    return out;
  }
  // Running to the larger of the two covers both shapes: 1200 (digits 12, scale 4) is filled up
  // with zeros, and 12.5 (digits 125, scale 2) gets its point at index 2. Without fraction digits
  // the loop ends before the point is written.
  for (int i = 0; i < std::max(scale, n); ++i) {
    if (i == scale) out.push_back('.');
    out.push_back(DigitAt(d, i));
  }
  return out;
}

// A precision of -1 has to stay distinct from 0: "F" prints two decimals, "F0" none.
struct Spec {
  char letter = 0;     // 0: no specifier
  int precision = -1;  // -1: none given
};

}  // namespace

// The format text is copied into the message, so the error stays valid after the caller's text is
// gone.
FormatError::FormatError(size_t position, const std::string& problem, std::string_view format)
    : std::invalid_argument("format error at position " + std::to_string(position) + ": " + problem + " in \"" +
                            std::string(format) + "\""),
      m_position(position) {}

// Good for one pass over one text, because the cursor only moves forward. It is a friend of
// FormatArg and reads the stored variant, integer width and float flag directly.
class Formatter {
 public:
  Formatter(std::string_view format) : m_format(format) {}

  std::string Run(std::span<const FormatArg> args) {
    std::string out;
    // Only an estimate to save reallocations; longer results still grow the string.
    out.reserve(m_format.size() + 16 * args.size());
    size_t n = m_format.size();
    while (m_pos < n) {
      char c = m_format[m_pos];
      if (c == '{') {
        // Doubled braces are taken from the left, so "{{{0}}}" reads as a literal '{', the item
        // {0} with its own '}', and then a literal '}'.
        if (m_pos + 1 < n && m_format[m_pos + 1] == '{') {
          out.push_back('{');
          m_pos += 2;
        } else {
          Item(out, args);
        }
      } else if (c == '}') {
        if (m_pos + 1 < n && m_format[m_pos + 1] == '}') {
          out.push_back('}');
          m_pos += 2;
        } else {
          Fail(m_pos, "unmatched '}' (write \"}}\" for a literal brace)");
        }
      } else {
        // The current character is no brace, so the next brace lies further on and each turn of
        // the loop moves the cursor.
        size_t next = m_format.find_first_of("{}", m_pos);
        if (next == std::string_view::npos) next = n;
        out.append(m_format.substr(m_pos, next - m_pos));
        m_pos = next;
      }
    }
    return out;
  }

  // Works without the cursor, which lets FormatArg::ToString call it on a bare specifier. The
  // position is used only to report errors.
  std::string Value(const FormatArg& arg, std::string_view specText, size_t specPos) {
    if (decimal::IsCustomPattern(specText))
      return std::visit([&](const auto& v) { return Custom(arg, v, specText); }, arg.m_value);
    Spec spec = ParseSpec(arg, specText, specPos);
    return std::visit([&](const auto& v) { return Render(arg, v, spec, specPos); }, arg.m_value);
  }

 private:
  [[noreturn]] void Fail(size_t position, const std::string& problem) const {
    throw FormatError(position, problem, m_format);
  }

  bool At(char c) const { return m_pos < m_format.size() && m_format[m_pos] == c; }
  void SkipSpaces() {
    while (At(' ')) ++m_pos;
  }

  // Digits at the cursor, at most MAX_WIDTH; -1 when there are none.
  int Number(const char* what) {
    // Kept so that a number that is too large is reported at its first digit, not where the limit
    // was passed.
    size_t start = m_pos;
    int value = 0;
    while (m_pos < m_format.size() && m_format[m_pos] >= '0' && m_format[m_pos] <= '9') {
      value = value * 10 + (m_format[m_pos] - '0');
      // Tested after each digit, so the value never gets near int overflow: at most 999,999 goes
      // into the next step, which gives 9,999,999 at worst. The largest number accepted is
      // 999,999.
      if (value >= MAX_WIDTH) Fail(start, std::string(what) + " too large");
      ++m_pos;
    }
    return m_pos == start ? -1 : value;
  }

  void Item(std::string& out, std::span<const FormatArg> args) {
    // An unclosed item is reported at its opening brace, however far the cursor has come; other
    // errors point to the part that is wrong.
    size_t open = m_pos++;
    size_t indexPos = m_pos;
    if (m_pos >= m_format.size()) Fail(open, "unclosed '{'");
    int index = Number("argument index");
    // Spaces are skipped only after the index, so "{ 0}" ends here, and so does "{-1}".
    if (index < 0) Fail(indexPos, "expected an argument index after '{'");
    if (static_cast<size_t>(index) >= args.size())
      Fail(indexPos, "argument index " + std::to_string(index) + " out of range (" + std::to_string(args.size()) +
                         " argument" + (args.size() == 1 ? "" : "s") + ")");
    SkipSpaces();
    int width = 0;
    bool left = false;
    if (At(',')) {
      ++m_pos;
      SkipSpaces();
      // Remembered before the minus sign, so "{0,-}" is reported at the '-' itself.
      size_t alignPos = m_pos;
      if (At('-')) {
        left = true;
        ++m_pos;
      }
      width = Number("alignment");
      if (width < 0) Fail(alignPos, "expected an alignment number after ','");
      SkipSpaces();
    }
    std::string_view specText;
    size_t specPos = m_pos;
    if (At(':')) {
      specPos = ++m_pos;
      // The specifier is the raw text up to the next brace, spaces included. There is no escape
      // for a brace in it: a '}' ends the item and a '{' is refused.
      size_t close = m_format.find_first_of("{}", m_pos);
      if (close == std::string_view::npos) Fail(open, "unclosed '{'");
      if (m_format[close] == '{') Fail(close, "'{' inside a format specifier");
      specText = m_format.substr(m_pos, close - m_pos);
      m_pos = close;
    }
    if (m_pos >= m_format.size()) Fail(open, "unclosed '{'");
    if (!At('}')) Fail(m_pos, std::string("unexpected '") + m_format[m_pos] + "' in format item");
    ++m_pos;

    std::string text = Value(args[static_cast<size_t>(index)], specText, specPos);
    size_t length = 0;  // code points, so a padded Chinese label lines up like a Latin one
    // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so the six bytes of "中文"
    // count as 2.
    for (unsigned char ch : text) length += (ch & 0xC0) != 0x80;
    // The comparison comes first because the subtraction is unsigned and would wrap for text
    // longer than the width, which is printed whole.
    size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
  }

  Spec ParseSpec(const FormatArg& arg, std::string_view text, size_t pos) const {
    Spec spec;
    // Strings and bools leave before the precision is parsed, so a bad precision is no error for
    // them.
    if (text.empty() || std::holds_alternative<std::string>(arg.m_value) || std::holds_alternative<bool>(arg.m_value))
      return spec;
    spec.letter = text[0];  // a letter and digits: anything else is a custom pattern
    std::string_view digits = text.substr(1);
    if (!digits.empty()) {
      int precision = -1;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), precision);
      // The end check refuses trailing characters, and the error code covers numbers too large for
      // int.
      if (ec != std::errc() || end != digits.data() + digits.size() || precision < 0 || precision > MAX_PRECISION)
        Fail(pos, "bad precision in format specifier \"" + std::string(text) + "\" (0 to 99)");
      spec.precision = precision;
    }
    return spec;
  }

  // Custom patterns ("0.00", "#,##0"): strings and bools ignore them, like every specifier.
  std::string Custom(const FormatArg&, const std::string& v, std::string_view) const { return v; }
  std::string Custom(const FormatArg&, bool v, std::string_view) const { return v ? "True" : "False"; }
  std::string Custom(const FormatArg&, int64_t v, std::string_view pattern) const {
    // Negated as unsigned because the smallest int64_t has no positive counterpart: this gives
    // 9223372036854775808 without signed overflow.
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return decimal::FormatCustom(FromUnsigned(magnitude, v < 0), pattern);
  }
  std::string Custom(const FormatArg&, uint64_t v, std::string_view pattern) const {
    return decimal::FormatCustom(FromUnsigned(v, false), pattern);
  }
  std::string Custom(const FormatArg& arg, double v, std::string_view pattern) const {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    int significant = arg.m_single ? decimal::SINGLE_CUSTOM_DIGITS : decimal::DOUBLE_CUSTOM_DIGITS;
    Decimal digits = Exact(v, significant);
    // Exact returns more digits than asked for, so they are cut here before the pattern rounds
    // again. The double nearest 2.675 lies slightly below it, becomes 2.675 at this step, and then
    // "0.00" shows 2.68.
    RoundTo(digits, significant);
    return decimal::FormatCustom(std::move(digits), pattern);
  }

  std::string Render(const FormatArg&, const std::string& v, const Spec&, size_t) const { return v; }
  std::string Render(const FormatArg&, bool v, const Spec&, size_t) const { return v ? "True" : "False"; }

  std::string Render(const FormatArg& arg, int64_t v, const Spec& spec, size_t pos) const {
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    uint64_t bits = static_cast<uint64_t>(v);
    // The stored value was widened to 64 bits, so an int8_t of -1 is cut back to FF. Eight-byte
    // values skip this, since shifting by 64 is undefined.
    if (arg.m_bytes < 8) bits &= (uint64_t{1} << (8 * arg.m_bytes)) - 1;
    return Integer(magnitude, v < 0, bits, spec, pos);
  }
  std::string Render(const FormatArg&, uint64_t v, const Spec& spec, size_t pos) const {
    return Integer(v, false, v, spec, pos);
  }

  // Hex prints `bits`, the two's complement pattern; the other specifiers print `magnitude` with
  // the sign.
  std::string Integer(uint64_t magnitude, bool negative, uint64_t bits, const Spec& spec, size_t pos) const {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(spec.letter)));
    if (spec.letter == 0 || upper == 'D') {
      std::string digits = std::to_string(magnitude);
      // The sign does not count towards the minimum, so -5 with "D3" gives -005. A missing
      // precision is -1 and pads nothing.
      if (static_cast<int>(digits.size()) < spec.precision)
        digits.insert(0, static_cast<size_t>(spec.precision) - digits.size(), '0');
      return (negative ? "-" : "") + digits;
    }
    if (upper == 'X') {
      char buf[17];
      auto end = std::to_chars(buf, buf + sizeof buf, bits, 16).ptr;
      std::string hex(buf, end);
      if (spec.letter == 'X')
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (static_cast<int>(hex.size()) < spec.precision) hex.insert(0, static_cast<size_t>(spec.precision) - hex.size(), '0');
      return hex;
    }
    if (upper == 'R') Fail(pos, "format specifier \"R\" needs a floating-point argument");
    return Number(FromUnsigned(magnitude, negative), nullptr, spec, pos, 0);
  }

  std::string Render(const FormatArg& arg, double v, const Spec& spec, size_t pos) const {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(spec.letter)));
    // Checked before NaN and infinity, so "X" on a floating argument fails whatever its value.
    if (upper == 'D' || upper == 'X')
      Fail(pos, std::string("format specifier \"") + spec.letter + "\" needs an integer argument");
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    return Number({}, &v, spec, pos, arg.m_single ? SINGLE_GENERAL_DIGITS : DOUBLE_GENERAL_DIGITS);
  }

  // The specifiers that integers and floating values share. `floating` null: `exact` holds an
  // integer's digits; otherwise it is computed from *floating.
  std::string Number(Decimal exact, const double* floating, const Spec& spec, size_t pos, int generalDigits) const {
    bool single = generalDigits == SINGLE_GENERAL_DIGITS;
    auto digitsFor = [&](int significant) {
      // An integer's digits are already complete and are only rounded; a floating value is
      // expanded afresh for the number of digits wanted.
      if (floating) exact = Exact(*floating, significant);
      RoundTo(exact, significant);
      return exact;
    };
    // Fixed notation needs digits down to `decimals` places after the point (after moving the
    // point right by `shift` for percentages, which keeps the digits exact).
    auto fixedFor = [&](int decimals, int shift) {
      if (floating) {
        // Only the exponent is used, to turn a count of decimals into significant digits:
        // 1234.5678 with "N3" has exponent 4 and asks for 8, one past the last digit kept.
        int magnitude = Shortest(*floating, false).exponent;
        exact = Exact(*floating, std::max(magnitude + shift + decimals + 1, 1));
      }
      // Moving the exponent multiplies by 100 without arithmetic on the value: 0.1234 goes from
      // exponent 0 to 2 and reads 12.34.
      if (!exact.digits.empty()) exact.exponent += shift;
      // The count may be zero or negative. With "F2", 0.006 has exponent -2 and count 0, and its 6
      // rounds up to 0.01; 0.0004 gives count -1 and becomes zero.
      RoundTo(exact, exact.exponent + decimals);
      return exact;
    };
    switch (spec.letter) {
      case 0:
      case 'R':
      case 'r':
        if (!floating) return RenderGeneral(exact, std::numeric_limits<int>::max(), 'E');
        {
          Decimal shortest = Shortest(*floating, single);
          // The limit grows with the digits needed: 12345678.0f has eight and stays plain, while
          // 1e7f has one digit and exponent 8, above 7, and prints as 1E+07.
          return RenderGeneral(shortest, std::max(generalDigits, static_cast<int>(shortest.digits.size())), 'E');
        }
      case 'G':
      case 'g': {
        char e = spec.letter == 'G' ? 'E' : 'e';
        if (spec.precision <= 0) {
          if (!floating) return RenderGeneral(exact, std::numeric_limits<int>::max(), e);
          Decimal shortest = Shortest(*floating, single);
          return RenderGeneral(shortest, std::max(generalDigits, static_cast<int>(shortest.digits.size())), e);
        }
        // The precision is both the digit count and the limit for plain notation, so 12345 with
        // "G3" has five integer digits against 3 and gives 1.23E+04.
        return RenderGeneral(digitsFor(spec.precision), spec.precision, e);
      }
      case 'E':
      case 'e': {
        int decimals = spec.precision < 0 ? 6 : spec.precision;
        return RenderScientific(digitsFor(decimals + 1), decimals, spec.letter);
      }
      case 'F':
      case 'f':
      case 'N':
      case 'n': {
        int decimals = spec.precision < 0 ? 2 : spec.precision;
        bool groups = spec.letter == 'N' || spec.letter == 'n';
        return RenderFixed(fixedFor(decimals, 0), decimals, groups);
      }
      case 'P':
      case 'p': {
        int decimals = spec.precision < 0 ? 2 : spec.precision;
        return RenderFixed(fixedFor(decimals, 2), decimals, true) + " %";
      }
      default:
        Fail(pos, std::string("unsupported format specifier \"") + spec.letter + "\"");
    }
  }

  // A view, not a copy: the caller's text must live as long as the Formatter.
  std::string_view m_format;
  size_t m_pos = 0;
};

std::string FormatArg::ToString() const { return ToString({}); }

// The specifier doubles as the format text, so an error message quotes it.
std::string FormatArg::ToString(std::string_view spec) const { return Formatter(spec).Value(*this, spec, 0); }

std::string FormatWith(std::string_view format, std::span<const FormatArg> args) { return Formatter(format).Run(args); }

FormatResult TryFormatWith(std::string_view format, std::span<const FormatArg> args) {
  // Only format errors become a result; others, such as a failed allocation, still reach the
  // caller.
  try {
    return {FormatWith(format, args), {}};
  } catch (const FormatError& e) {
    return {{}, e.what()};
  }
}

}  // namespace engine
