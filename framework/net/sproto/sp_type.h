#pragma once
// The schema model: types, fields and protocols of one parsed schema (SpTypeManager).
// A manager is immutable once Import returns it, with every field type resolved, so one
// manager may be read from several threads at once.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SpType;
class SpStream;

// Wire kind of a field's element; built-in type names map onto these.
enum class SpFieldKind : uint8_t { Integer, Boolean, String, Binary, Double, Struct };

// How an array of structs is presented: plain, keyed by a field (*T(key)) or a pair (*T()).
enum class SpMapKind : uint8_t { None, Keyed, Pair };

struct SpField {
  std::string Name;
  int Tag = 0;
  std::string TypeName;  // as written, without "*" and "(...)"
  bool IsArray = false;
  SpFieldKind Kind = SpFieldKind::Integer;
  const SpType* Type = nullptr;  // the struct type, for Kind == Struct
  int DecimalDigits = 0;  // integer(n): n; 0 for a plain integer
  int64_t DecimalScale = 1;  // 10^DecimalDigits
  SpMapKind MapKind = SpMapKind::None;
  int MapKeyIndex = -1;  // index into Type->Fields() of the key field
  int MapValueIndex = -1;  // *T(): index of the value field
  int Line = 0;
  int Column = 0;

  bool IsDecimal() const { return DecimalDigits > 0; }
};

// The codec's dispatch for a field: the common forms have their own case, and the rest
// (decimals, arrays of doubles) goes the general way.
enum class SpFieldOp : uint8_t {
  Integer, Boolean, Text, Double, Struct, IntegerArray, BooleanArray, TextArray, StructArray, Other
};

// What the codec's loops read of a field, kept apart from its names so a struct's walk stays
// in a few cache lines.
struct SpFieldPlan {
  int32_t tag;
  SpFieldKind kind;
  bool isArray;
  bool isDecimal;
  SpFieldOp op;
};

class SpType {
 public:
  explicit SpType(std::string name) : m_name(std::move(name)) {}

  const std::string& Name() const { return m_name; }
  // Fields in ascending tag order.
  const std::vector<SpField>& Fields() const { return m_fields; }
  // One entry per field, parallel to Fields().
  const std::vector<SpFieldPlan>& Plan() const { return m_plan; }
  // Names of the fields in tag order, shared by every decoded table of this type.
  const std::shared_ptr<const std::vector<std::string>>& FiledsNames() const { return m_names; }
  // At most PLAIN_FIELDS fields, each a single plain integer or boolean (a point, a header):
  // such a struct has no data but oversized integers, and the codec writes it straight.
  static constexpr size_t PLAIN_FIELDS = 16;
  bool IsPlain() const { return m_plain; }
  // nullptr for a negative or unknown tag.
  const SpField* GetFieldByTag(int tag) const;
  const SpField* GetFieldByName(std::string_view name) const;

 private:
  friend class SpProtoBuilder;

  std::string m_name;
  std::vector<SpField> m_fields;
  std::vector<SpFieldPlan> m_plan;
  std::shared_ptr<const std::vector<std::string>> m_names;
  bool m_plain = false;
};

struct SpProtocol {
  std::string Name;
  int Tag = 0;
  const SpType* Request = nullptr;
  const SpType* Response = nullptr;
  bool ResponseNil = false;  // "response nil": a reply exists but carries no body
};

class SpTypeManager;

struct [[nodiscard]] SpImportResult {
  std::shared_ptr<const SpTypeManager> manager;  // null on failure
  std::string error;  // "line L, column C: reason" on failure
  explicit operator bool() const { return manager != nullptr; }
};

class SpTypeManager {
 public:
  // Parses schema text (LF or CR LF lines, '#' comments).
  static SpImportResult Import(std::string_view schemaText);
  static SpImportResult Import(const SpStream& schemaText);

  const SpProtocol* GetProtocolByName(std::string_view name) const;
  const SpProtocol* GetProtocolByTag(int tag) const;
  // Full dotted name ("Nested.Inner", "sayhello.request").
  const SpType* GetType(std::string_view name) const;
  const std::vector<std::unique_ptr<SpProtocol>>& Protocols() const { return m_protocols; }
  const std::map<std::string, std::unique_ptr<SpType>, std::less<>>& Types() const { return m_types; }

 private:
  friend class SpProtoBuilder;

  std::map<std::string, std::unique_ptr<SpType>, std::less<>> m_types;
  std::vector<std::unique_ptr<SpProtocol>> m_protocols;
  std::map<std::string, const SpProtocol*, std::less<>> m_protocolsByName;
  std::map<int, const SpProtocol*> m_protocolsByTag;
};
