#include "engine/platform/custom_number_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

namespace engine::decimal {
namespace {

constexpr std::string_view PER_MILLE = "\xE2\x80\xB0";  // U+2030
constexpr int GROUP_SIZE = 3;
constexpr int MAX_EXPONENT_DIGITS = 10;

size_t CodePointLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Index just past a quoted literal opened at `open` (the closing quote included when there).
size_t SkipQuoted(std::string_view s, size_t open) {
  size_t close = s.find(s[open], open + 1);
  return close == std::string_view::npos ? s.size() : close + 1;
}

// Index just past a backslash escape at `slash`: the escaped code point is literal.
size_t SkipEscape(std::string_view s, size_t slash) {
  if (slash + 1 >= s.size()) return s.size();
  return std::min(s.size(), slash + 1 + CodePointLength(static_cast<unsigned char>(s[slash + 1])));
}

// "E0", "E+0", "E-0" (and lower case) at `e`: the length of the sign, or -1 when it is a literal.
int ExponentSignLength(std::string_view s, size_t e) {
  if (e + 1 < s.size() && s[e + 1] == '0') return 0;
  if (e + 2 < s.size() && (s[e + 1] == '+' || s[e + 1] == '-') && s[e + 2] == '0') return 1;
  return -1;
}

// Up to three sections split at ';' outside quotes and escapes; a fourth and later are ignored.
std::array<std::string_view, 3> Sections(std::string_view pattern, int& count) {
  std::array<std::string_view, 3> sections{};
  count = 0;
  size_t start = 0;
  size_t i = 0;
  while (i < pattern.size() && count < 2) {
    char c = pattern[i];
    if (c == '\'' || c == '"') {
      i = SkipQuoted(pattern, i);
    } else if (c == '\\') {
      i = SkipEscape(pattern, i);
    } else if (c == ';') {
      sections[static_cast<size_t>(count++)] = pattern.substr(start, i - start);
      start = ++i;
    } else {
      ++i;
    }
  }
  size_t end = pattern.size();
  if (count == 2) {
    // The third section ends at the next unquoted ';', if any.
    for (size_t j = start; j < pattern.size();) {
      char c = pattern[j];
      if (c == '\'' || c == '"') {
        j = SkipQuoted(pattern, j);
      } else if (c == '\\') {
        j = SkipEscape(pattern, j);
      } else if (c == ';') {
        end = j;
        break;
      } else {
        ++j;
      }
    }
  }
  sections[static_cast<size_t>(count++)] = pattern.substr(start, end - start);
  return sections;
}

// What one section asks for, read before any digit is placed.
struct Picture {
  int digitCount = 0;       // '0' and '#' placeholders
  int decimalPos = -1;      // placeholders before the first '.'
  int firstZero = INT_MAX;  // placeholder index of the first '0'
  int lastZero = 0;         // placeholder index just past the last '0'
  int scaleAdjust = 0;      // powers of ten from '%', per mille and scaling commas
  bool groups = false;
  bool scientific = false;
};

Picture Read(std::string_view s) {
  Picture p;
  int commaPos = -1;
  int commaCount = 0;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (s.substr(i, PER_MILLE.size()) == PER_MILLE) {
      p.scaleAdjust += 3;
      i += PER_MILLE.size();
      continue;
    }
    switch (c) {
      case '#':
        ++p.digitCount;
        break;
      case '0':
        if (p.firstZero == INT_MAX) p.firstZero = p.digitCount;
        p.lastZero = ++p.digitCount;
        break;
      case '.':
        if (p.decimalPos < 0) p.decimalPos = p.digitCount;
        break;
      case ',':
        if (p.digitCount > 0 && p.decimalPos < 0) {
          if (commaPos >= 0) {
            if (commaPos == p.digitCount) {
              ++commaCount;
              break;
            }
            p.groups = true;
          }
          commaPos = p.digitCount;
          commaCount = 1;
        }
        break;
      case '%':
        p.scaleAdjust += 2;
        break;
      case '\'':
      case '"':
        i = SkipQuoted(s, i);
        continue;
      case '\\':
        i = SkipEscape(s, i);
        continue;
      case 'E':
      case 'e': {
        int sign = ExponentSignLength(s, i);
        if (sign >= 0) {
          p.scientific = true;
          i += 1 + static_cast<size_t>(sign);
          while (i < s.size() && s[i] == '0') ++i;
          continue;
        }
        break;
      }
      default:
        break;
    }
    ++i;
  }
  if (p.decimalPos < 0) p.decimalPos = p.digitCount;
  if (commaPos >= 0) {
    // Commas right before the point scale by a thousand each; elsewhere they group.
    if (commaPos == p.decimalPos) {
      p.scaleAdjust -= commaCount * 3;
    } else {
      p.groups = true;
    }
  }
  return p;
}

std::string ExponentText(int exponent, int minDigits, bool plusSign) {
  std::string digits = std::to_string(exponent < 0 ? -static_cast<long long>(exponent) : exponent);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return (exponent < 0 ? "-" : plusSign ? "+" : "") + digits;
}

// Places the rounded digits of `d` into the section's placeholders, left to right.
class Writer {
 public:
  Writer(const Decimal& d, const Picture& p) : m_d(d), m_p(p) {
    m_alwaysInteger = p.firstZero < p.decimalPos ? p.decimalPos - p.firstZero : 0;
    m_alwaysFraction = p.lastZero > p.decimalPos ? p.decimalPos - p.lastZero : 0;
    if (p.scientific) {
      m_position = p.decimalPos;
      m_extra = 0;
    } else {
      m_position = std::max(d.exponent, p.decimalPos);
      m_extra = d.exponent - p.decimalPos;
    }
  }

  std::string Write(std::string_view s) {
    bool scientific = m_p.scientific;
    bool pointWritten = false;
    for (size_t i = 0; i < s.size();) {
      char c = s[i];
      // Integer digits beyond the placeholders all go where the first placeholder (or the point) is.
      if (m_extra > 0 && (c == '#' || c == '0' || c == '.')) {
        while (m_extra > 0) {
          Digit(m_next < m_d.digits.size() ? m_d.digits[m_next++] : '0');
          --m_position;
          --m_extra;
        }
      }
      switch (c) {
        case '#':
        case '0': {
          char digit = 0;
          if (m_extra < 0) {
            ++m_extra;
            digit = m_position <= m_alwaysInteger ? '0' : 0;
          } else if (m_next < m_d.digits.size()) {
            digit = m_d.digits[m_next++];
          } else {
            digit = m_position > m_alwaysFraction ? '0' : 0;
          }
          if (digit) Digit(digit);
          --m_position;
          ++i;
          continue;
        }
        case '.':
          if (m_position == 0 && !pointWritten &&
              (m_alwaysFraction < 0 || (m_p.decimalPos < m_p.digitCount && m_next < m_d.digits.size()))) {
            m_out.push_back('.');
            pointWritten = true;
          }
          ++i;
          continue;
        case ',':
          ++i;
          continue;
        case '\'':
        case '"': {
          size_t close = s.find(c, i + 1);  // an unclosed literal runs to the end
          size_t textEnd = close == std::string_view::npos ? s.size() : close;
          m_out.append(s.substr(i + 1, textEnd - i - 1));
          i = close == std::string_view::npos ? s.size() : close + 1;
          continue;
        }
        case '\\': {
          size_t end = SkipEscape(s, i);
          m_out.append(s.substr(i + 1, end - i - 1));
          i = end;
          continue;
        }
        case 'E':
        case 'e': {
          int sign = ExponentSignLength(s, i);
          if (scientific && sign >= 0) {
            bool plus = sign == 1 && s[i + 1] == '+';
            i += 1 + static_cast<size_t>(sign);
            int zeros = 0;
            while (i < s.size() && s[i] == '0') ++zeros, ++i;
            int exponent = m_d.IsZero() ? 0 : m_d.exponent - m_p.decimalPos;
            m_out.push_back(c);
            m_out += ExponentText(exponent, std::min(zeros, MAX_EXPONENT_DIGITS), plus);
            scientific = false;
          } else {
            // Not (or no longer) an exponent: the letter, a sign and zeros are literal.
            m_out.push_back(c);
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) m_out.push_back(s[i++]);
            while (i < s.size() && s[i] == '0') m_out.push_back(s[i++]);
          }
          continue;
        }
        default:
          m_out.push_back(c);
          ++i;
          continue;
      }
    }
    return std::move(m_out);
  }

 private:
  void Digit(char digit) {
    m_out.push_back(digit);
    if (m_p.groups && m_position > 1 && (m_position - 1) % GROUP_SIZE == 0) m_out.push_back(',');
  }

  const Decimal& m_d;
  const Picture& m_p;
  std::string m_out;
  size_t m_next = 0;           // next digit of m_d to place
  int m_position = 0;          // integer places still to the left of the point, counting this one
  int m_extra = 0;             // > 0: integer digits beyond the placeholders; < 0: placeholders beyond the digits
  int m_alwaysInteger = 0;     // integer places that print '0' when the number has no digit there
  int m_alwaysFraction = 0;    // minus the fraction places that print '0'
};

}  // namespace

bool IsCustomPattern(std::string_view spec) {
  if (spec.empty() || !std::isalpha(static_cast<unsigned char>(spec[0]))) return !spec.empty();
  return !std::all_of(spec.begin() + 1, spec.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string FormatCustom(Decimal value, std::string_view pattern) {
  int count = 0;
  std::array<std::string_view, 3> sections = Sections(pattern, count);
  // A missing or empty section falls back to the first.
  auto pick = [&](int index) { return index < count && !sections[static_cast<size_t>(index)].empty() ? index : 0; };
  int section = pick(value.IsZero() ? 2 : value.negative ? 1 : 0);
  Picture picture = Read(sections[static_cast<size_t>(section)]);
  if (!value.IsZero()) {
    value.exponent += picture.scaleAdjust;
    RoundTo(value, picture.scientific ? picture.digitCount
                                      : value.exponent + picture.digitCount - picture.decimalPos);
    if (value.IsZero() && pick(2) != section) {
      section = pick(2);
      picture = Read(sections[static_cast<size_t>(section)]);
    }
  }
  std::string text = Writer(value, picture).Write(sections[static_cast<size_t>(section)]);
  // Only the first section carries no sign of its own.
  if (value.negative && section == 0 && !value.IsZero()) text.insert(0, "-");
  return text;
}

}  // namespace engine::decimal
