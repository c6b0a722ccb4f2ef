#include "engine/platform/xml_scanner.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/platform/byte_lanes.h"
#include "engine/platform/short_text.h"

namespace engine {
namespace {

enum CharClass : uint8_t {
  SPACE = 1,
  NAME_START = 2,
  NAME = 4,
  // Bytes that end a plain run of an attribute value, besides its quote: references, and the
  // control characters (white space among them, which values turn into spaces).
  VALUE_STOP = 8,
  TEXT_STOP = 16,
};

constexpr uint8_t LAST_CONTROL_STOP = '\r';

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || c == '_' || c == ':' || c >= 0x80) classes[c] |= NAME_START | NAME;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') classes[c] |= NAME;
    if (c <= LAST_CONTROL_STOP || c == '&') classes[c] |= VALUE_STOP;
  }
  for (int c : {' ', '\t', '\r', '\n'}) classes[c] |= SPACE;
  for (int c : {'<', '\0'}) classes[c] |= TEXT_STOP;
  return classes;
}

constexpr std::array<uint8_t, 256> CLASSES = MakeClasses();

inline bool Is(char c, CharClass kind) { return (CLASSES[static_cast<uint8_t>(c)] & kind) != 0; }

// Names and values are scanned sixteen bytes at a time where sixteen remain.
using lanes::FirstSet;
using lanes::LaneBits;
using lanes::LaneMask;
using lanes::Lanes;
using lanes::Load;
using lanes::Splat;

// Past the name characters from p.
inline const char* SkipName(const char* p, const char* end) {
  while (end - p >= 16) {
    Lanes bytes = Load(p);
    LaneMask letter = ((bytes | Splat(0x20)) - Splat('a')) <= Splat(25);
    LaneMask digit = (bytes - Splat('0')) <= Splat(9);
    LaneMask other = (bytes >= Splat(0x80)) | (bytes == Splat('_')) | (bytes == Splat(':')) |
                     (bytes == Splat('-')) | (bytes == Splat('.'));
    size_t stop = FirstSet(~(letter | digit | other));
    if (stop < 16) return p + stop;
    p += 16;
  }
  while (p < end && Is(*p, NAME)) ++p;
  return p;
}

// The first byte from p that is the quote or a value stop, and whether it is the quote; end
// when none. Telling the quote from the masks spares a load that would wait on the scan.
struct ValueStop {
  const char* at;
  bool quote;
};

inline ValueStop FindValueStop(const char* p, const char* end, char quote) {
  while (end - p >= 16) {
    Lanes bytes = Load(p);
    const unsigned quotes = LaneBits(bytes == Splat(static_cast<uint8_t>(quote)));
    const unsigned stops = quotes | LaneBits((bytes == Splat('&')) | (bytes <= Splat(LAST_CONTROL_STOP)));
    if (stops != 0) {
      const int stop = std::countr_zero(stops);
      return {p + stop, ((quotes >> stop) & 1) != 0};
    }
    p += 16;
  }
  while (p < end && *p != quote && !Is(*p, VALUE_STOP)) ++p;
  return {p, p < end && *p == quote};
}

// UTF-8 for a code point, surrogates included, as XmlDocument writes character references.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Whether the text from p starts with `bytes`.
inline bool StartsWithBytes(const char* p, const char* end, std::string_view bytes) {
  return static_cast<size_t>(end - p) >= bytes.size() && SameBytes(p, bytes.data(), bytes.size());
}

// The same for bytes that lie before p in the text, so that as many can be read from them as
// from p: short runs are then compared in one step whatever their length.
inline bool StartsWithEarlierBytes(const char* p, const char* end, std::string_view bytes) {
  if (end - p >= 16 && bytes.size() <= 16) {
    const unsigned wanted = (1u << bytes.size()) - 1;
    return (LaneBits(Load(p) == Load(bytes.data())) & wanted) == wanted;
  }
  return StartsWithBytes(p, end, bytes);
}

// Layouts are told apart across scanners too, since a reader may see several documents.
uint64_t NewLayout() {
  static std::atomic<uint64_t> s_last{0};
  return s_last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Up to this many attributes a pairwise scan beats sorting the names.
constexpr size_t PAIRWISE_ATTRIBUTES = 16;

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

}  // namespace

XmlScanner::XmlScanner(std::string_view text) : m_pos(text.data()), m_end(text.data() + text.size()) {
  if (text.starts_with(UTF8_BOM)) m_pos += UTF8_BOM.size();
  m_begin = m_pos;
}

bool XmlScanner::Decline(std::string_view why) {
  m_state = State::Declined;
  m_declineReason = std::string(why) + " at offset " + std::to_string(m_pos - m_begin);
  return false;
}

bool XmlScanner::Next() {
  if (m_state != State::Reading) return false;
  for (;;) {
    if (m_open.empty()) {
      while (m_pos < m_end && Is(*m_pos, SPACE)) ++m_pos;
      if (m_pos == m_end) {
        if (!m_rootSeen) return Decline("no root element");
        m_state = State::Completed;
        return false;
      }
      if (*m_pos != '<') return Decline("text outside the root element");
    } else {
      while (m_pos < m_end && !Is(*m_pos, TEXT_STOP)) ++m_pos;
      if (m_pos == m_end) return Decline("unclosed element");
      if (*m_pos != '<') return Decline("NUL character");
    }
    std::string_view rest(m_pos, static_cast<size_t>(m_end - m_pos));
    if (rest.size() < 2) return Decline("truncated tag");
    switch (rest[1]) {
      case '/':
        if (!ReadEndTag()) return false;
        continue;
      case '?':
        if (m_pos != m_begin) return Decline("processing instruction");
        if (!ReadDeclaration()) return false;
        continue;
      case '!':
        if (rest.starts_with("<!--")) {
          m_pos += 4;
          if (!SkipPast("-->", "comment")) return false;
          continue;
        }
        if (!m_open.empty() && rest.starts_with("<![CDATA[")) {
          m_pos += 9;
          if (!SkipPast("]]>", "CDATA section")) return false;
          continue;
        }
        return Decline("markup declaration");
      default:
        return ReadStartTag();
    }
  }
}

bool XmlScanner::ReadStartTag() {
  if (m_open.empty() && m_rootSeen) return Decline("second root element");
  const bool sameTagLead = !m_tagLead.empty() && StartsWithEarlierBytes(m_pos, m_end, m_tagLead);
  if (sameTagLead) {
    // '<', the name and the byte that ended it, as in the last tag.
    m_name = std::string_view(m_pos + 1, m_tagLead.size() - 2);
    m_pos += m_tagLead.size() - 1;
  } else {
    const char* p = m_pos + 1;
    if (!Is(*p, NAME_START)) return Decline("unrecognized tag");
    p = SkipName(p, m_end);
    m_name = std::string_view(m_pos + 1, static_cast<size_t>(p - m_pos - 1));
    if (p < m_end) m_tagLead = std::string_view(m_pos, static_cast<size_t>(p + 1 - m_pos));
    m_pos = p;
  }
  const size_t lastAttributes = m_attributes.size();
  bool empty = false;
  bool sameLeads = false;
  if (!ReadAttributes('/', empty, sameLeads)) return false;
  // The leads of the last tag's positions are that tag's own, so matching all of them, and no
  // more, means the same names in the same order.
  if (m_layout == 0 || !sameTagLead || !sameLeads || m_attributes.size() != lastAttributes) m_layout = NewLayout();
  m_depth = m_open.size();
  m_rootSeen = true;
  if (!empty) m_open.push_back(m_name);
  return true;
}

bool XmlScanner::ReadEndTag() {
  const char* p = m_pos + 2;
  const char* nameBegin = p;
  p = SkipName(p, m_end);
  if (m_open.empty() || std::string_view(nameBegin, static_cast<size_t>(p - nameBegin)) != m_open.back())
    return Decline("mismatched end tag");
  while (p < m_end && Is(*p, SPACE)) ++p;
  if (p == m_end || *p != '>') return Decline("bad end tag");
  m_pos = p + 1;
  m_open.pop_back();
  return true;
}

bool XmlScanner::ReadDeclaration() {
  std::string_view rest(m_pos, static_cast<size_t>(m_end - m_pos));
  if (!rest.starts_with("<?xml") || rest.size() < 6 || (!Is(rest[5], SPACE) && rest[5] != '?'))
    return Decline("processing instruction");
  size_t close = rest.find("?>");
  if (close == std::string_view::npos || rest.find('?', 2) != close) return Decline("odd declaration");
  m_pos += 5;
  bool empty = false;
  bool sameLeads = false;
  if (!ReadAttributes('?', empty, sameLeads)) return false;
  if (m_pos != rest.data() + close + 2) return Decline("odd declaration");
  // The document parser guesses the encoding from the first "en" in the declaration, so only a
  // declaration whose first "en" starts encoding="utf-8" is surely read as UTF-8 by both.
  size_t en = rest.substr(0, close).find("en");
  if (en == std::string_view::npos) return true;
  for (const XmlAttribute& attribute : m_attributes)
    if (attribute.name.data() == rest.data() + en)
      return attribute.name == "encoding" && EqualsIgnoringAsciiCase(attribute.value, "utf-8") ? true
                                                                                            : Decline("declared encoding");
  return Decline("declared encoding");
}

bool XmlScanner::ReadAttributes(char closer, bool& empty, bool& sameLeads) {
  m_attributes.clear();
  m_scratch.clear();
  m_decodedValues.clear();
  bool allLeadsMatched = true;
  // Where the next attribute may start, kept out of the members: each attribute's scan waits
  // on the last one's end, and storing an attribute would make the compiler read it back.
  const char* next = m_pos;
  for (;;) {
    const size_t index = m_attributes.size();
    const char* p = next;
    std::string_view name;
    const char* valueBegin;
    char quote;
    if (index < m_leads.size() && StartsWithEarlierBytes(p, m_end, m_leads[index].bytes)) {
      // The same bytes as before read the same way.
      const AttributeLead& lead = m_leads[index];
      name = std::string_view(p + lead.nameOffset, lead.nameSize);
      valueBegin = p + lead.bytes.size();
      quote = lead.bytes.back();
    } else {
      const char* leadBegin = p;
      while (p < m_end && Is(*p, SPACE)) ++p;
      m_pos = p;
      if (p == m_end) return Decline("unclosed tag");
      char c = *p;
      if (c == '>' && closer == '/') {
        m_pos = p + 1;
        empty = false;
        break;
      }
      if (c == closer) {
        if (p + 1 == m_end || p[1] != '>') return Decline("bad tag end");
        m_pos = p + 2;
        empty = true;
        break;
      }
      if (p == leadBegin || !Is(c, NAME_START)) return Decline("bad attribute");
      const char* nameBegin = p;
      p = SkipName(p, m_end);
      name = std::string_view(nameBegin, static_cast<size_t>(p - nameBegin));
      while (p < m_end && Is(*p, SPACE)) ++p;
      if (p == m_end || *p != '=') return Decline("attribute without a value");
      ++p;
      while (p < m_end && Is(*p, SPACE)) ++p;
      if (p == m_end || (*p != '"' && *p != '\'')) return Decline("unquoted attribute value");
      quote = *p;
      valueBegin = p + 1;
      AttributeLead lead{std::string_view(leadBegin, static_cast<size_t>(valueBegin - leadBegin)),
                         static_cast<size_t>(nameBegin - leadBegin), name.size()};
      if (index < m_leads.size()) {
        m_leads[index] = lead;
      } else {
        m_leads.push_back(lead);
      }
      allLeadsMatched = false;
    }
    const ValueStop stop = FindValueStop(valueBegin, m_end, quote);
    if (stop.quote) {
      m_attributes.push_back({name, std::string_view(valueBegin, static_cast<size_t>(stop.at - valueBegin))});
      next = stop.at + 1;
      continue;
    }
    m_pos = stop.at;
    size_t start = m_scratch.size();
    m_scratch.append(valueBegin, stop.at);
    if (!DecodeAttributeValue(quote)) return false;
    m_decodedValues.push_back({m_attributes.size(), {start, m_scratch.size() - start}});
    m_attributes.push_back({name, {}});
    next = m_pos;
  }
  for (const auto& [index, span] : m_decodedValues)
    m_attributes[index].value = std::string_view(m_scratch).substr(span.first, span.second);
  sameLeads = allLeadsMatched;
  // Names read through leads already found distinct together need no second look.
  if (allLeadsMatched && m_attributes.size() <= m_distinctLeads) return true;
  if (!CheckUniqueNames()) return false;
  m_distinctLeads = m_attributes.size();
  return true;
}

// The rest of a value that needs decoding, from its first stop at m_pos, appended to the
// scratch buffer; m_pos ends just past the closing quote.
bool XmlScanner::DecodeAttributeValue(char quote) {
  const char* p = m_pos;
  for (;;) {
    if (p == m_end) {
      m_pos = p;
      return Decline("unclosed attribute value");
    }
    const char c = *p;
    if (c == quote) break;
    if (c == '\0') {
      m_pos = p;
      return Decline("NUL character");
    }
    if (c == '&') {
      if (!ReadReference(p)) return false;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      m_scratch += ' ';
      ++p;
      if (c == '\r' && p < m_end && *p == '\n') ++p;
    } else {
      m_scratch += c;  // another control character, kept as it is
      ++p;
    }
    const char* stop = FindValueStop(p, m_end, quote).at;
    m_scratch.append(p, stop);
    p = stop;
  }
  m_pos = p + 1;
  return true;
}

// `from` is at an '&'. The five predefined entities and character references are decoded;
// anything else stays as written, as the document parser leaves it.
bool XmlScanner::ReadReference(const char*& from) {
  std::string_view rest(from + 1, static_cast<size_t>(m_end - from - 1));
  static constexpr std::pair<std::string_view, char> ENTITIES[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  for (const auto& [entity, character] : ENTITIES) {
    if (rest.starts_with(entity)) {
      m_scratch += character;
      from += 1 + entity.size();
      return true;
    }
  }
  if (rest.starts_with('#')) {
    bool hex = rest.size() > 1 && rest[1] == 'x';
    size_t digitsBegin = hex ? 2 : 1;
    size_t i = digitsBegin;
    uint32_t code = 0;
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      char lower = static_cast<char>(c | ' ');
      if (hex && lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
      return -1;
    };
    const size_t maxDigits = hex ? 6 : 7;
    for (; i < rest.size() && digit(rest[i]) >= 0; ++i) {
      if (i - digitsBegin == maxDigits) {
        m_pos = from;
        return Decline("long character reference");
      }
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit(rest[i]));
    }
    if (i > digitsBegin && i < rest.size() && rest[i] == ';') {
      if (code == 0 || code > 0x10FFFF) {
        m_pos = from;
        return Decline("character reference out of range");
      }
      AppendUtf8(m_scratch, code);
      from += 1 + i + 1;
      return true;
    }
  }
  m_scratch += '&';
  ++from;
  return true;
}

bool XmlScanner::SkipPast(std::string_view terminator, std::string_view what) {
  std::string_view rest(m_pos, static_cast<size_t>(m_end - m_pos));
  size_t at = rest.find(terminator);
  if (at == std::string_view::npos) return Decline(std::string("unclosed ") + std::string(what));
  if (std::memchr(rest.data(), '\0', at) != nullptr) return Decline("NUL character");
  m_pos += at + terminator.size();
  return true;
}

bool XmlScanner::CheckUniqueNames() {
  const size_t count = m_attributes.size();
  bool repeated = false;
  if (count <= PAIRWISE_ATTRIBUTES) {
    for (size_t i = 1; i < count && !repeated; ++i)
      for (size_t j = 0; j < i && !repeated; ++j) repeated = SameText(m_attributes[i].name, m_attributes[j].name);
  } else {
    std::vector<std::string_view> names;
    names.reserve(count);
    for (const XmlAttribute& attribute : m_attributes) names.push_back(attribute.name);
    std::sort(names.begin(), names.end());
    repeated = std::adjacent_find(names.begin(), names.end()) != names.end();
  }
  return repeated ? Decline("repeated attribute") : true;
}

}  // namespace engine
