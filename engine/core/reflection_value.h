#pragma once
// Value: one reflected value of any member kind, as read from a field or property, passed to
// a method or read from data. ValueType: the declared kind of a member, parameter or element.
// ConvertValue is the one place that decides which values a kind accepts, so setters,
// method calls, templates and JSON mapping agree.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/platform/outcome.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class TypeInfo;

enum class ValueKind : uint8_t {
  None,
  Bool,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Float,
  Double,
  String,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  Object,  // Ref<T> of an engine Object
  Record,  // a registered plain type, held by value
  List,
};

const char* ValueKindName(ValueKind kind);
bool IsIntegerKind(ValueKind kind);
bool IsNumberKind(ValueKind kind);  // integers, Float and Double

// The declared kind of a member. For List, `element` is the element kind; `typeFn` names the
// enum, object or record type (the element's for a list). A function rather than a pointer,
// so a type can hold Ref<itself> without recursing into its own registration.
struct ValueType {
  ValueKind kind = ValueKind::None;
  ValueKind element = ValueKind::None;
  const TypeInfo& (*typeFn)() = nullptr;

  const TypeInfo* Type() const { return typeFn ? &typeFn() : nullptr; }
  ValueType Element() const { return {element, ValueKind::None, typeFn}; }
  // "Int32", "String", "Ref<engine.Transform>", "List<Float>", an enum's or record's name.
  std::string Name() const;
};

struct EnumValue {
  const TypeInfo* type = nullptr;
  int64_t value = 0;
};

// A deep copy of one registered record; copies copy the record.
class RecordValue {
 public:
  // A copy of *source, or a default-constructed record when source is null.
  RecordValue(const TypeInfo& type, const void* source);
  RecordValue(const RecordValue& other);
  RecordValue(RecordValue&& other) noexcept;
  RecordValue& operator=(RecordValue other) noexcept;
  ~RecordValue();

  const TypeInfo& Type() const { return *m_type; }
  void* Data() { return m_data; }
  const void* Data() const { return m_data; }

 private:
  const TypeInfo* m_type;
  void* m_data;
};

class Value {
 public:
  using List = std::vector<Value>;

  Value() = default;
  Value(bool v) : m_kind(ValueKind::Bool), m_data(v) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  Value(T v) : m_kind(IntegerKind<T>()) {
    if constexpr (std::is_signed_v<T>) {
      m_data = static_cast<int64_t>(v);
    } else {
      m_data = static_cast<uint64_t>(v);
    }
  }
  Value(float v) : m_kind(ValueKind::Float), m_data(v) {}
  Value(double v) : m_kind(ValueKind::Double), m_data(v) {}
  Value(std::string v) : m_kind(ValueKind::String), m_data(std::move(v)) {}
  Value(std::string_view v) : Value(std::string(v)) {}
  Value(const char* v) : Value(std::string(v ? v : "")) {}
  Value(Vector2 v) : m_kind(ValueKind::Vector2), m_data(v) {}
  Value(Vector3 v) : m_kind(ValueKind::Vector3), m_data(v) {}
  Value(Vector4 v) : m_kind(ValueKind::Vector4), m_data(v) {}
  Value(Quaternion v) : m_kind(ValueKind::Quaternion), m_data(v) {}
  Value(Color v) : m_kind(ValueKind::Color), m_data(v) {}
  Value(std::nullptr_t) : m_kind(ValueKind::Object), m_data(Ref<Object>()) {}
  template <class T>
  Value(const Ref<T>& v) : m_kind(ValueKind::Object), m_data(Ref<Object>(v)) {}
  template <class T>
    requires std::is_base_of_v<Object, T>
  Value(T* v) : Value(Ref<Object>(v)) {}
  Value(EnumValue v) : m_kind(ValueKind::Enum), m_data(v) {}
  Value(RecordValue v) : m_kind(ValueKind::Record), m_data(std::move(v)) {}
  Value(List v) : m_kind(ValueKind::List), m_data(std::move(v)) {}

  ValueKind Kind() const { return m_kind; }
  bool IsNone() const { return m_kind == ValueKind::None; }

  // The stored alternative, or nullptr. Signed integers are held as int64_t, unsigned ones
  // as uint64_t whatever their kind; objects as Ref<Object>.
  template <class T>
  const T* Get() const {
    return std::get_if<T>(&m_data);
  }
  template <class T>
  T* Get() {
    return std::get_if<T>(&m_data);
  }

  // Text for messages: 1.5, "abc", (1, 2, 3), Ref(name), [1, 2], an enum member's name.
  std::string ToString() const;
  // Kind and text: `String "abc"`, `Int32 5`.
  std::string Describe() const;

  // Same kind and equal payload; records compare member by member, objects by identity.
  friend bool operator==(const Value& a, const Value& b);

 private:
  template <class T>
  static constexpr ValueKind IntegerKind() {
    constexpr bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
      case 1: return s ? ValueKind::Int8 : ValueKind::UInt8;
      case 2: return s ? ValueKind::Int16 : ValueKind::UInt16;
      case 4: return s ? ValueKind::Int32 : ValueKind::UInt32;
      default: return s ? ValueKind::Int64 : ValueKind::UInt64;
    }
  }

  ValueKind m_kind = ValueKind::None;
  std::variant<std::monostate, bool, int64_t, uint64_t, float, double, std::string, EnumValue, Vector2, Vector3,
               Vector4, Quaternion, Color, Ref<Object>, RecordValue, List>
      m_data;
};

// `value` as exactly `target`'s kind: numbers convert when the value fits (an integer kind
// takes only whole numbers in its range), enums take a member's name or declared value,
// objects must be instances of the target type (None reads as null), lists convert element
// by element. The error says what was expected and what was given.
[[nodiscard]] Outcome<Value> ConvertValue(const Value& value, const ValueType& target);

}  // namespace engine
