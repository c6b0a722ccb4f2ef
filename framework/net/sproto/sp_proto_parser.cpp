/*
 * Turns schema text into an SpTypeManager in two stages. A lexer cuts the text into tokens on
 * demand, and a recursive-descent builder with one token of lookahead records types, fields and
 * protocols while references to other types stay as plain names. Once the text is used up, those
 * names become pointers, which is why a type may be used above its definition. Field kinds, map
 * keys and decoding plans are settled in the same late stage. Errors at either stage travel as a
 * thrown ParseError, which the public entry point turns into a message with line and column.
 */
#include "framework/net/sproto/sp_proto_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <set>

#include "framework/net/sproto/sp_field_names.h"

namespace {

// Negative is a kind of its own so that ParseTag can name a negative tag as such instead of
// reporting an unexpected character.
enum class Tok { End, Ident, Number, Negative, Dot, LBrace, RBrace, Colon, Star, LParen, RParen };

// A default token is End, which is what the lexer returns once the text is used up. The text is a
// view into the schema, so a token must not outlive the caller's buffer; names that are kept are
// copied into strings.
struct Token {
  Tok kind = Tok::End;
  std::string_view text;
  int line = 1;
  int column = 1;
};

struct ParseError {
  int line;
  int column;
  std::string message;
};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

std::string Describe(const Token& token) {
  switch (token.kind) {
    case Tok::End: return "end of text";
    case Tok::Ident: return "'" + std::string(token.text) + "'";
    case Tok::Number:
    case Tok::Negative: return "number " + std::string(token.text);
    default: return "'" + std::string(token.text) + "'";
  }
}

// Holds a position in the caller's text and makes one token per call to Next. Columns count bytes
// from 1, so a tab counts as one column.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : m_text(text) {}

  // Throws ParseError on a character the grammar has no place for.
  Token Next() {
    // Space and comments are skipped before the position is noted, so a token's line and column
    // are those of its first character.
    SkipSpace();
    Token token;
    token.line = m_line;
    token.column = m_column;
    if (m_pos >= m_text.size()) return token;
    size_t start = m_pos;
    char c = m_text[m_pos];
    // A '.' joins the name only when a letter or underscore follows: "A.B" is one token, while
    // "A.1" is a name, a dot and a number. No space is needed between kinds, but "x0" is a single
    // name and not a name with a tag.
    if (IsIdentStart(c)) {
      // Dotted names ("Nested.Inner") are one token; a '.' after a space starts a type.
      while (m_pos < m_text.size() &&
             (IsIdentChar(m_text[m_pos]) ||
              (m_text[m_pos] == '.' && m_pos + 1 < m_text.size() && IsIdentStart(m_text[m_pos + 1])))) {
        Advance();
      }
      token.kind = Tok::Ident;
    } else if (IsDigit(c) || (c == '-' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1]))) {
      // Takes the first digit or the minus sign; the loop then takes the remaining digits. A '-'
      // with no digit after it never gets here and ends up as an unexpected character.
      Advance();
      while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) Advance();
      token.kind = c == '-' ? Tok::Negative : Tok::Number;
    } else {
      switch (c) {
        case '.': token.kind = Tok::Dot; break;
        case '{': token.kind = Tok::LBrace; break;
        case '}': token.kind = Tok::RBrace; break;
        case ':': token.kind = Tok::Colon; break;
        case '*': token.kind = Tok::Star; break;
        case '(': token.kind = Tok::LParen; break;
        case ')': token.kind = Tok::RParen; break;
        default: {
          char shown[16];
          unsigned char u = static_cast<unsigned char>(c);
          // Bytes outside printable ASCII are shown in hex, which keeps control characters and
          // parts of multi-byte characters out of the message. Either form fits the 16-byte
          // buffer.
          if (u >= 0x20 && u < 0x7f) std::snprintf(shown, sizeof shown, "'%c'", c);
          else std::snprintf(shown, sizeof shown, "byte 0x%02x", u);
          throw ParseError{m_line, m_column, std::string("unexpected ") + shown};
        }
      }
      Advance();
    }
    token.text = m_text.substr(start, m_pos - start);
    return token;
  }

 private:
  // Must not be used to step over a line feed, since it leaves the line number alone; SkipSpace
  // handles that character itself.
  void Advance() {
    ++m_pos;
    ++m_column;
  }

  // A '#' comment stops before a carriage return as well as before a line feed, so a lone carriage
  // return is rejected inside comments too.
  void SkipSpace() {
    while (m_pos < m_text.size()) {
      char c = m_text[m_pos];
      if (c == ' ' || c == '\t') {
        Advance();
      } else if (c == '\n') {
        ++m_pos;
        ++m_line;
        m_column = 1;
      } else if (c == '\r') {
        if (m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != '\n') {
          throw ParseError{m_line, m_column, "carriage return without line feed"};
        }
        // Steps onto the line feed, which the next round of the loop counts as the line end, so CR
        // LF advances the line once.
        Advance();
      } else if (c == '#') {
        while (m_pos < m_text.size() && m_text[m_pos] != '\n' && m_text[m_pos] != '\r') Advance();
      } else {
        return;
      }
    }
  }

  std::string_view m_text;
  size_t m_pos = 0;
  int m_line = 1;
  int m_column = 1;
};

// A field whose type name still has to be looked up once every type is known.
struct PendingField {
  std::string scope;  // full name of the type that declares it
  std::string typeName;
  std::string mapKey;  // *T(key); empty for *T() or a plain field
  // Tells *T() from *T, as mapKey is empty for both. It ends up false for integer(2), whose
  // brackets hold digits and not a key.
  bool hasParens = false;
};

// A request or response type by name, with the place it was written, because an unknown name is
// noticed only after the tokens are gone.
struct PendingProtocolPart {
  std::string typeName;
  int line;
  int column;
};

}  // namespace

// Builds one manager from one text. m_tok is the token not yet consumed: the parse methods look at
// it to choose a branch and call Shift or Expect to move on.
class SpProtoBuilder {
 public:
  // Reading the first token can already throw ParseError, so construction belongs inside the same
  // try block as Run.
  explicit SpProtoBuilder(std::string_view text) : m_lexer(text), m_manager(new SpTypeManager()) { Shift(); }

  std::shared_ptr<const SpTypeManager> Run() {
    while (m_tok.kind != Tok::End) {
      if (m_tok.kind == Tok::Dot) {
        Shift();
        Token name = ExpectPlainName("type name");
        ParseTypeBody(std::string(name.text), name, 1);
      } else if (m_tok.kind == Tok::Ident) {
        ParseProtocol();
      } else {
        Fail(m_tok, "expected '.' type or protocol, found " + Describe(m_tok));
      }
    }
    // Both steps need the complete set of types and so come after the loop. If a field and a
    // protocol both name unknown types, the field's error is the one reported.
    ResolveFields();
    ResolveProtocols();
    // Ownership passes to the shared pointer and m_manager becomes null, so Run can be called once
    // per builder.
    return std::shared_ptr<const SpTypeManager>(m_manager.release());
  }

 private:
  [[noreturn]] static void Fail(const Token& at, std::string message) {
    throw ParseError{at.line, at.column, std::move(message)};
  }

  void Shift() { m_tok = m_lexer.Next(); }

  // Returns the consumed token, so the caller can still use its text and position in later errors
  // after the lookahead has moved on.
  Token Expect(Tok kind, const char* what) {
    if (m_tok.kind != kind) Fail(m_tok, std::string("expected ") + what + ", found " + Describe(m_tok));
    Token token = m_tok;
    Shift();
    return token;
  }

  // tooLarge, when given, leads the message for a number beyond maxTag.
  int ParseTag(int maxTag, const char* what, const char* tooLarge = nullptr) {
    // Serves field tags, protocol tags and decimal digit counts; the token is consumed only if its
    // value is accepted, so errors point at the number.
    if (m_tok.kind == Tok::Negative) Fail(m_tok, std::string("negative ") + what + " " + std::string(m_tok.text));
    if (m_tok.kind != Tok::Number) Fail(m_tok, std::string("expected ") + what + ", found " + Describe(m_tok));
    int value = 0;
    auto [ptr, ec] = std::from_chars(m_tok.text.data(), m_tok.text.data() + m_tok.text.size(), value);
    // The ec test matters for numbers too big for an int: from_chars then leaves value at 0, which
    // would pass the maxTag comparison.
    if (ec != std::errc() || ptr != m_tok.text.data() + m_tok.text.size() || value > maxTag) {
      std::string lead = tooLarge ? std::string(tooLarge) + ": " : std::string();
      Fail(m_tok, lead + what + " " + std::string(m_tok.text) + " is larger than " + std::to_string(maxTag));
    }
    Shift();
    return value;
  }

  std::string ParseDottedName(const char* what) { return std::string(Expect(Tok::Ident, what).text); }

  // A name that must not contain '.'.
  Token ExpectPlainName(const char* what) {
    Token token = Expect(Tok::Ident, what);
    // The lexer joins dotted names into one token, so declarations that need a simple name have to
    // refuse the dot here.
    if (token.text.find('.') != std::string_view::npos) Fail(token, std::string(what) + " '" + std::string(token.text) + "' may not contain '.'");
    return token;
  }

  SpType* AddType(const std::string& fullName, const Token& at) {
    static const std::set<std::string, std::less<>> reserved = {"integer", "boolean", "string", "binary", "bytes", "double"};
    if (reserved.count(fullName)) Fail(at, "type name '" + fullName + "' is reserved");
    // Types are keyed by full name, so Item and Outer.Item can coexist. The inline body of a
    // protocol shares this namespace: request in protocol p becomes the type "p.request". The
    // SpType is held by pointer, so the address returned stays valid as more types are added.
    auto [it, added] = m_manager->m_types.emplace(fullName, std::make_unique<SpType>(fullName));
    if (!added) Fail(at, "type '" + fullName + "' is defined twice");
    return it->second.get();
  }

  // At the token after the type's name; consumes through its closing brace.
  void ParseTypeBody(const std::string& fullName, const Token& at, int depth) {
    // Tested before any recursion, which bounds the stack whatever the input. A top-level type or
    // inline protocol body has depth 1, so the 33rd nested block fails.
    if (depth > SpProtoParser::MAX_NESTING) Fail(at, "types nested deeper than " + std::to_string(SpProtoParser::MAX_NESTING));
    SpType* type = AddType(fullName, at);
    Expect(Tok::LBrace, "'{'");
    std::set<std::string, std::less<>> names;
    std::set<int> tags;
    std::vector<std::pair<SpField, PendingField>> fields;
    while (m_tok.kind != Tok::RBrace) {
      if (m_tok.kind == Tok::Dot) {
        Shift();
        Token sub = ExpectPlainName("type name");
        ParseTypeBody(fullName + "." + std::string(sub.text), sub, depth + 1);
        continue;
      }
      if (m_tok.kind != Tok::Ident) Fail(m_tok, "expected field name or '}', found " + Describe(m_tok));
      Token nameTok = ExpectPlainName("field name");
      // Copied before ParseTag consumes it, so a repeated tag is reported at the number and not at
      // the colon after it.
      Token tagTok = m_tok;
      int tag = ParseTag(SpProtoParser::MAX_FIELD_TAG, "tag", "SpType:AddField f.Tag is Too Large");
      if (!names.insert(std::string(nameTok.text)).second) {
        Fail(nameTok, "field '" + std::string(nameTok.text) + "' is repeated in type '" + fullName + "'");
      }
      if (!tags.insert(tag).second) {
        Fail(tagTok, "tag " + std::to_string(tag) + " is repeated in type '" + fullName + "'");
      }
      Expect(Tok::Colon, "':'");
      SpField field;
      field.Name = std::string(nameTok.text);
      field.Tag = tag;
      // The position stays with the field because ResolveFields reports unknown types and bad map
      // keys long after this token has passed.
      field.Line = nameTok.line;
      field.Column = nameTok.column;
      if (m_tok.kind == Tok::Star) {
        field.IsArray = true;
        Shift();
      }
      field.TypeName = ParseDottedName("field type");
      PendingField pending{fullName, field.TypeName, {}, false};
      if (m_tok.kind == Tok::LParen) {
        pending.hasParens = true;
        Shift();
        // A number in brackets is accepted after "integer" alone; string(2) falls through to the
        // key name error. A name or empty brackets are taken for any type here, and ResolveFields
        // rejects them unless the field is an array of structs.
        if (m_tok.kind == Tok::Number && field.TypeName == "integer") {
          int digits = ParseTag(18, "decimal digits");
          field.DecimalDigits = digits;
          // Multiplies by ten per digit: integer(2) gives a scale of 100. The limit of 18 keeps
          // the scale at 10^18 or less, within a signed 64-bit range.
          for (int i = 0; i < digits; ++i) field.DecimalScale *= 10;
          pending.hasParens = false;
        } else if (m_tok.kind == Tok::Ident) {
          pending.mapKey = std::string(m_tok.text);
          Shift();
        } else if (m_tok.kind != Tok::RParen) {
          Fail(m_tok, "expected key field name or ')', found " + Describe(m_tok));
        }
        Expect(Tok::RParen, "')'");
      }
      fields.emplace_back(std::move(field), std::move(pending));
    }
    Shift();
    // Tags are unique by now, so the order is fully determined. ResolveFields depends on it: for
    // *T() the field with the lower tag is the key, wherever it was written.
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first.Tag < b.first.Tag; });
    // Splits the pairs into two lists with matching positions: pendings[i] describes m_fields[i].
    // Neither may be reordered alone before ResolveFields has run.
    std::vector<PendingField> pendings;
    for (auto& [field, pending] : fields) {
      type->m_fields.push_back(std::move(field));
      pendings.push_back(std::move(pending));
    }
    m_pending.emplace_back(type, std::move(pendings));
  }

  // Reads "name tag { ... }", where request and response are each optional, may come in either
  // order and may appear once. Each is an inline body or a type name, and response also accepts
  // nil.
  void ParseProtocol() {
    Token nameTok = m_tok;
    std::string name = ParseDottedName("protocol name");
    Token tagTok = m_tok;
    int tag = ParseTag(INT32_MAX, "protocol tag");
    if (m_manager->m_protocolsByName.count(name)) Fail(nameTok, "protocol '" + name + "' is defined twice");
    if (m_manager->m_protocolsByTag.count(tag)) Fail(tagTok, "protocol tag " + std::to_string(tag) + " is repeated");
    auto protocol = std::make_unique<SpProtocol>();
    protocol->Name = name;
    protocol->Tag = tag;
    Expect(Tok::LBrace, "'{'");
    bool seenRequest = false;
    bool seenResponse = false;
    while (m_tok.kind != Tok::RBrace) {
      Token part = m_tok;
      if (part.kind != Tok::Ident || (part.text != "request" && part.text != "response")) {
        Fail(part, "expected 'request', 'response' or '}', found " + Describe(part));
      }
      bool isRequest = part.text == "request";
      bool& seen = isRequest ? seenRequest : seenResponse;
      if (seen) Fail(part, "'" + std::string(part.text) + "' is repeated in protocol '" + name + "'");
      seen = true;
      Shift();
      std::string typeName = name + (isRequest ? ".request" : ".response");
      if (m_tok.kind == Tok::LBrace) {
        // An inline body has no name of its own, so errors about the type as a whole point at its
        // opening brace.
        Token at = m_tok;
        ParseTypeBody(typeName, at, 1);
        (isRequest ? m_requestRefs : m_responseRefs).emplace(protocol.get(), PendingProtocolPart{typeName, at.line, at.column});
      } else if (!isRequest && m_tok.kind == Tok::Ident && m_tok.text == "nil") {
        // Special for response alone. After request, nil is read as an ordinary type name, which
        // fails later unless such a type exists.
        protocol->ResponseNil = true;
        Shift();
      } else {
        Token at = m_tok;
        std::string ref = ParseDottedName("type name or '{'");
        (isRequest ? m_requestRefs : m_responseRefs).emplace(protocol.get(), PendingProtocolPart{ref, at.line, at.column});
      }
    }
    Shift();
    // The raw pointers are stored before the move, which leaves protocol null. The object itself
    // does not move, so these entries and the ones in m_requestRefs and m_responseRefs stay valid.
    m_manager->m_protocolsByName.emplace(name, protocol.get());
    m_manager->m_protocolsByTag.emplace(tag, protocol.get());
    m_manager->m_protocols.push_back(std::move(protocol));
  }

  // Innermost enclosing type outwards, then the global name.
  const SpType* LookupFrom(const std::string& scope, const std::string& name) const {
    // From scope "Outer.Mid", the name "Item" is tried as Outer.Mid.Item, then Outer.Item, then
    // Item, so the nearest definition wins. Dotted names take the same path.
    std::string prefix = scope;
    while (!prefix.empty()) {
      if (const SpType* type = m_manager->GetType(prefix + "." + name)) return type;
      size_t dot = prefix.rfind('.');
      prefix = dot == std::string::npos ? std::string() : prefix.substr(0, dot);
    }
    return m_manager->GetType(name);
  }

  // Doubles and decimal integers pass as keys; arrays and structs do not.
  static bool IsMapKeyKind(const SpField& key) { return !key.IsArray && key.Kind != SpFieldKind::Struct; }

  // Works in three rounds over the types: kinds and type pointers, then map keys, then the plans,
  // each using what the round before it settled for every type.
  void ResolveFields() {
    // Built-in kinds first, so map keys can be checked against their target's fields.
    for (auto& [type, pendings] : m_pending) {
      for (size_t i = 0; i < type->m_fields.size(); ++i) {
        SpField& field = type->m_fields[i];
        const std::string& n = field.TypeName;
        if (n == "integer") field.Kind = SpFieldKind::Integer;
        else if (n == "boolean") field.Kind = SpFieldKind::Boolean;
        else if (n == "string") field.Kind = SpFieldKind::String;
        else if (n == "binary" || n == "bytes") field.Kind = SpFieldKind::Binary;
        else if (n == "double") field.Kind = SpFieldKind::Double;
        else {
          field.Kind = SpFieldKind::Struct;
          field.Type = LookupFrom(pendings[i].scope, n);
          if (!field.Type) FailAt(field, "unknown type '" + n + "' for field '" + field.Name + "'");
        }
      }
    }
    // A separate round because the key's Kind is read from the target type, which may come later
    // in m_pending than the field that refers to it.
    for (auto& [type, pendings] : m_pending) {
      for (size_t i = 0; i < type->m_fields.size(); ++i) {
        SpField& field = type->m_fields[i];
        const PendingField& pending = pendings[i];
        if (!pending.hasParens) continue;
        if (!field.IsArray || field.Kind != SpFieldKind::Struct) {
          FailAt(field, "field '" + field.Name + "': a key in '(...)' needs an array of a struct type");
        }
        std::vector<const SpField*> sorted;
        for (const SpField& f : field.Type->m_fields) sorted.push_back(&f);
        // The pointer difference is the field's position in the target's m_fields, a list that no
        // longer changes at this stage. The stored index is therefore a position in tag order, not
        // a tag.
        auto indexOf = [&](const SpField* f) { return static_cast<int>(f - field.Type->m_fields.data()); };
        if (pending.mapKey.empty()) {
          // With no key named, the roles follow tag order: lower tag key, higher tag value. The
          // value may be of any kind, but the key must pass IsMapKeyKind.
          if (sorted.size() != 2) FailAt(field, "field '" + field.Name + "': *" + field.TypeName + "() needs a type with exactly two fields");
          if (!IsMapKeyKind(*sorted[0])) FailAt(field, "field '" + field.Name + "': map key '" + sorted[0]->Name + "' must be of a built-in type");
          field.MapKind = SpMapKind::Pair;
          field.MapKeyIndex = indexOf(sorted[0]);
          field.MapValueIndex = indexOf(sorted[1]);
        } else {
          const SpField* key = nullptr;
          for (const SpField* f : sorted) {
            if (f->Name == pending.mapKey) key = f;
          }
          if (!key) FailAt(field, "field '" + field.Name + "': type '" + field.TypeName + "' has no key field '" + pending.mapKey + "'");
          if (!IsMapKeyKind(*key)) FailAt(field, "field '" + field.Name + "': map key '" + key->Name + "' must be of a built-in type");
          field.MapKind = SpMapKind::Keyed;
          // No value index is set for this kind of map, unlike the pair form above.
          field.MapKeyIndex = indexOf(key);
        }
      }
    }
    // Runs last because OpOf depends on the final Kind. Names and plan entries are added in one
    // loop, so position i means the same field in m_fields, m_names and m_plan.
    for (auto& [name, type] : m_manager->m_types) {
      std::vector<std::string> names;
      for (const SpField& field : type->m_fields) {
        names.push_back(field.Name);
        type->m_plan.push_back({field.Tag, field.Kind, field.IsArray, field.IsDecimal(), OpOf(field)});
      }
      type->m_names = SpInternFieldNames(std::move(names));
      // Arrays and decimals have other ops and so rule a type out, while a type with no fields
      // counts as plain.
      type->m_plain = type->m_plan.size() <= SpType::PLAIN_FIELDS &&
                      std::ranges::all_of(type->m_plan, [](const SpFieldPlan& f) { return f.op == SpFieldOp::Integer || f.op == SpFieldOp::Boolean; });
    }
  }

  // Decimals are tested first, as their Kind is still Integer and they would otherwise get the
  // plain integer op. Arrays of doubles also go to Other; strings and binary share the text ops.
  static SpFieldOp OpOf(const SpField& field) {
    if (field.IsDecimal()) return SpFieldOp::Other;
    switch (field.Kind) {
      case SpFieldKind::Integer: return field.IsArray ? SpFieldOp::IntegerArray : SpFieldOp::Integer;
      case SpFieldKind::Boolean: return field.IsArray ? SpFieldOp::BooleanArray : SpFieldOp::Boolean;
      case SpFieldKind::String:
      case SpFieldKind::Binary: return field.IsArray ? SpFieldOp::TextArray : SpFieldOp::Text;
      case SpFieldKind::Struct: return field.IsArray ? SpFieldOp::StructArray : SpFieldOp::Struct;
      case SpFieldKind::Double: return field.IsArray ? SpFieldOp::Other : SpFieldOp::Double;
    }
    return SpFieldOp::Other;
  }

  // Names are looked up globally, with no search through scopes, so a nested type has to be
  // written with its full name. Inline bodies are found the same way, under the name ParseProtocol
  // gave them.
  void ResolveProtocols() {
    auto resolve = [&](const PendingProtocolPart& part) {
      const SpType* type = m_manager->GetType(part.typeName);
      if (!type) throw ParseError{part.line, part.column, "unknown type '" + part.typeName + "'"};
      return type;
    };
    for (auto& [protocol, part] : m_requestRefs) protocol->Request = resolve(part);
    for (auto& [protocol, part] : m_responseRefs) protocol->Response = resolve(part);
  }

  [[noreturn]] static void FailAt(const SpField& field, std::string message) {
    throw ParseError{field.Line, field.Column, std::move(message)};
  }

  Lexer m_lexer;
  Token m_tok;
  std::unique_ptr<SpTypeManager> m_manager;
  // Fields of every type in tag order, beside what is still to be resolved for each.
  std::vector<std::pair<SpType*, std::vector<PendingField>>> m_pending;
  // Keyed by protocols the manager owns by the time ResolveProtocols runs. A part left out or
  // given as nil has no entry, so its pointer is left as it was.
  std::map<SpProtocol*, PendingProtocolPart> m_requestRefs;
  std::map<SpProtocol*, PendingProtocolPart> m_responseRefs;
};

// On a ParseError the builder is destroyed together with its half-built manager, and the caller
// gets a null manager with the message. Other exceptions, such as std::bad_alloc, pass through.
SpImportResult SpProtoParser::Parse(std::string_view text) {
  try {
    SpProtoBuilder builder(text);
    return {builder.Run(), {}};
  } catch (const ParseError& error) {
    return {nullptr, "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " + error.message};
  }
}

SpImportResult SpTypeManager::Import(std::string_view schemaText) { return SpProtoParser::Parse(schemaText); }
