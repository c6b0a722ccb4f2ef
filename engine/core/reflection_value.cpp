/*
 * Converts dynamically typed values to a requested kind, and gives them text, equality and copies
 * of held records. ConvertValue picks a helper by the target kind; the helper returns a converted
 * value or a Failure that says what did not fit, and lists come back through ConvertValue for
 * their elements. Integers of any width are held as int64_t or uint64_t, so the helpers test those
 * two types, not the separate kinds. Records are copied and deleted through functions of their
 * TypeInfo.
 */
#include "engine/core/reflection_value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/reflection.h"

namespace engine {
namespace {

// Both bounds are inclusive. They differ in type because no 64-bit integer type holds both
// INT64_MIN and UINT64_MAX.
struct IntegerRange {
  int64_t min;
  uint64_t max;
};

IntegerRange RangeOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::Int8: return {INT8_MIN, INT8_MAX};
    case ValueKind::UInt8: return {0, UINT8_MAX};
    case ValueKind::Int16: return {INT16_MIN, INT16_MAX};
    case ValueKind::UInt16: return {0, UINT16_MAX};
    case ValueKind::Int32: return {INT32_MIN, INT32_MAX};
    case ValueKind::UInt32: return {0, UINT32_MAX};
    case ValueKind::Int64: return {INT64_MIN, INT64_MAX};
    default: return {0, UINT64_MAX};
  }
}

bool IsSignedKind(ValueKind kind) {
  return kind == ValueKind::Int8 || kind == ValueKind::Int16 || kind == ValueKind::Int32 || kind == ValueKind::Int64;
}

// The cast selects the Value constructor and so the resulting kind, though storage is int64_t
// again. Callers check the range first, as the cast would drop high bits.
Value MakeSigned(ValueKind kind, int64_t v) {
  switch (kind) {
    case ValueKind::Int8: return Value(static_cast<int8_t>(v));
    case ValueKind::Int16: return Value(static_cast<int16_t>(v));
    case ValueKind::Int32: return Value(static_cast<int32_t>(v));
    default: return Value(v);
  }
}

Value MakeUnsigned(ValueKind kind, uint64_t v) {
  switch (kind) {
    case ValueKind::UInt8: return Value(static_cast<uint8_t>(v));
    case ValueKind::UInt16: return Value(static_cast<uint16_t>(v));
    case ValueKind::UInt32: return Value(static_cast<uint32_t>(v));
    default: return Value(v);
  }
}

// Without a precision, to_chars writes the shortest text that reads back as the same number, at
// most 24 characters for a double. It adds no terminating zero, so the end comes from res.ptr.
std::string NumberText(double v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Widening to the double overload would print 0.1f as 0.10000000149011612 instead of 0.1.
std::string NumberText(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// "(1, 2, 3)", built by appending (GCC 12 misreports chains of operator+ at -O3).
std::string Tuple(const char* open, std::initializer_list<float> parts) {
  std::string out = open;
  for (float f : parts) {
    // A trailing parenthesis means no number is written yet, so open must end in one.
    if (out.back() != '(') out.append(", ");
    out.append(NumberText(f));
  }
  out.push_back(')');
  return out;
}

Failure Mismatch(const Value& value, const ValueType& target) {
  return Failure{"expected " + target.Name() + ", got " + value.Describe()};
}

// Bool is stored as its own type, so true is a mismatch here, not 1. Converting 300 to UInt8 takes
// the int64_t branch, finds 300 above 255 and reports it as out of range.
Outcome<Value> ToInteger(const Value& value, ValueKind kind) {
  IntegerRange range = RangeOf(kind);
  auto outOfRange = [&] {
    return Failure{"value " + value.ToString() + " is out of range for " + ValueKindName(kind)};
  };
  if (const int64_t* s = value.Get<int64_t>()) {
    // The sign is tested before the cast because a negative number would wrap: -1 for Int8 would
    // compare as 2^64 - 1 against 127 and be refused.
    if (*s < range.min || (*s > 0 && static_cast<uint64_t>(*s) > range.max)) return outOfRange();
    return IsSignedKind(kind) ? MakeSigned(kind, *s) : MakeUnsigned(kind, static_cast<uint64_t>(*s));
  }
  if (const uint64_t* u = value.Get<uint64_t>()) {
    if (*u > range.max) return outOfRange();
    return IsSignedKind(kind) ? MakeSigned(kind, static_cast<int64_t>(*u)) : MakeUnsigned(kind, *u);
  }
  double d = 0;
  if (const float* f = value.Get<float>()) {
    d = *f;
  } else if (const double* p = value.Get<double>()) {
    d = *p;
  } else {
    return Mismatch(value, {kind});
  }
  if (!std::isfinite(d) || d != std::trunc(d))
    return Failure{"value " + value.ToString() + " is not a whole number for " + ValueKindName(kind)};
  // The 64-bit maxima round up to 2^63 and 2^64, which are exactly the exclusive bounds.
  double upper = range.max > (uint64_t{1} << 53) ? static_cast<double>(range.max) : static_cast<double>(range.max) + 1.0;
  // Smaller maxima are exact in a double, so adding 1 gives the exclusive bound: UInt8 takes 255.0
  // and refuses 256.0. This must precede the casts, since converting a double outside the
  // integer's range is undefined behaviour.
  if (d < static_cast<double>(range.min) || d >= upper) return outOfRange();
  return IsSignedKind(kind) ? MakeSigned(kind, static_cast<int64_t>(d)) : MakeUnsigned(kind, static_cast<uint64_t>(d));
}

// Every source passes through a double, so integers beyond 2^53 may round without an error:
// 9007199254740993 becomes 9007199254740992.
Outcome<Value> ToFloating(const Value& value, ValueKind kind) {
  double d = 0;
  if (const int64_t* s = value.Get<int64_t>()) {
    d = static_cast<double>(*s);
  } else if (const uint64_t* u = value.Get<uint64_t>()) {
    d = static_cast<double>(*u);
  } else if (const float* f = value.Get<float>()) {
    d = *f;
  } else if (const double* p = value.Get<double>()) {
    d = *p;
  } else {
    return Mismatch(value, {kind});
  }
  if (kind == ValueKind::Double) return Value(d);
  // Infinity and NaN skip this test and survive the cast to float. A finite 1e39 is refused, the
  // largest float being about 3.4e38.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    return Failure{"value " + value.ToString() + " is out of range for Float"};
  return Value(static_cast<float>(d));
}

// The target must carry a type, which the name and number lookups dereference. Floating-point
// values end as a mismatch, even whole ones.
Outcome<Value> ToEnum(const Value& value, const ValueType& target) {
  const TypeInfo* type = target.Type();
  if (const EnumValue* e = value.Get<EnumValue>()) {
    // The number is not looked up again, so an undeclared value already held in this enum type
    // passes unchanged.
    if (e->type == type) return value;
    return Mismatch(value, target);
  }
  if (const std::string* name = value.Get<std::string>()) {
    if (const EnumEntry* entry = type->FindEnumEntry(*name)) return Value(EnumValue{type, entry->value});
    return Failure{"'" + *name + "' is not a member of enum " + type->FullName()};
  }
  if (IsIntegerKind(value.Kind())) {
    const int64_t* s = value.Get<int64_t>();
    const uint64_t* u = value.Get<uint64_t>();
    // EnumValue holds an int64_t, so larger numbers are refused before the cast could make them
    // negative: UINT64_MAX would become -1.
    if (u && *u > static_cast<uint64_t>(INT64_MAX)) return Failure{value.ToString() + " is not a value of enum " + type->FullName()};
    int64_t n = s ? *s : static_cast<int64_t>(*u);
    if (type->FindEnumEntry(n)) return Value(EnumValue{type, n});
    return Failure{value.ToString() + " is not a value of enum " + type->FullName()};
  }
  return Mismatch(value, target);
}

// None and an empty reference both become a null Object value, whatever the target type, because
// the instance test needs an object to look at.
Outcome<Value> ToObject(const Value& value, const ValueType& target) {
  if (value.IsNone()) return Value(nullptr);
  const Ref<Object>* ref = value.Get<Ref<Object>>();
  if (!ref) return Mismatch(value, target);
  Object* object = ref->Get();
  if (!object) return Value(nullptr);
  if (!target.Type()->IsInstance(*object)) return Mismatch(value, target);
  return value;
}

Outcome<Value> ToRecord(const Value& value, const ValueType& target) {
  const RecordValue* record = value.Get<RecordValue>();
  const TypeInfo* type = target.Type();
  if (!record || !record->Type().IsAssignableTo(*type)) return Mismatch(value, target);
  if (&record->Type() == type) return value;
  // A derived record slices to the target type.
  return Value(RecordValue(*type, record->Type().CastTo(const_cast<void*>(record->Data()), *type)));
}

// Stops at the first element that fails, so the caller gets a complete list or an error. A String
// "abc" at index 2 of a list meant for Int32 gives: element 2: expected Int32, got String "abc".
Outcome<Value> ToList(const Value& value, const ValueType& target) {
  const Value::List* items = value.Get<Value::List>();
  if (!items) return Mismatch(value, target);
  ValueType element = target.Element();
  Value::List out;
  out.reserve(items->size());
  for (size_t i = 0; i < items->size(); ++i) {
    Outcome<Value> converted = ConvertValue((*items)[i], element);
    if (!converted) return Failure{"element " + std::to_string(i) + ": " + converted.Error()};
    out.push_back(std::move(*converted));
  }
  return Value(std::move(out));
}

}  // namespace

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::None: return "None";
    case ValueKind::Bool: return "Bool";
    case ValueKind::Int8: return "Int8";
    case ValueKind::UInt8: return "UInt8";
    case ValueKind::Int16: return "Int16";
    case ValueKind::UInt16: return "UInt16";
    case ValueKind::Int32: return "Int32";
    case ValueKind::UInt32: return "UInt32";
    case ValueKind::Int64: return "Int64";
    case ValueKind::UInt64: return "UInt64";
    case ValueKind::Float: return "Float";
    case ValueKind::Double: return "Double";
    case ValueKind::String: return "String";
    case ValueKind::Enum: return "Enum";
    case ValueKind::Vector2: return "Vector2";
    case ValueKind::Vector3: return "Vector3";
    case ValueKind::Vector4: return "Vector4";
    case ValueKind::Quaternion: return "Quaternion";
    case ValueKind::Color: return "Color";
    case ValueKind::Object: return "Object";
    case ValueKind::Record: return "Record";
    case ValueKind::List: return "List";
  }
  return "?";
}

// Both tests rely on enumerator order: the integer kinds must stay contiguous from Int8 to UInt64,
// with Float and Double right after them.
bool IsIntegerKind(ValueKind kind) { return kind >= ValueKind::Int8 && kind <= ValueKind::UInt64; }
bool IsNumberKind(ValueKind kind) { return kind >= ValueKind::Int8 && kind <= ValueKind::Double; }

// Enum, Record and Object need typeFn set, because Type() is dereferenced. A list's element reuses
// the same typeFn.
std::string ValueType::Name() const {
  switch (kind) {
    case ValueKind::Enum:
    case ValueKind::Record: return Type()->FullName();
    case ValueKind::Object: return "Ref<" + Type()->FullName() + ">";
    case ValueKind::List: return "List<" + Element().Name() + ">";
    default: return ValueKindName(kind);
  }
}

// Refusing a type without m_newRecord here lets the copy constructor call that function untested.
RecordValue::RecordValue(const TypeInfo& type, const void* source) : m_type(&type), m_data(nullptr) {
  if (!type.m_newRecord) throw std::logic_error("reflection: " + type.FullName() + " cannot be held by value");
  m_data = type.m_newRecord(source);
}
RecordValue::RecordValue(const RecordValue& other) : m_type(other.m_type), m_data(other.m_type->m_newRecord(other.m_data)) {}
// The source keeps its type but loses its data, which its destructor tests for, so the record is
// deleted once.
RecordValue::RecordValue(RecordValue&& other) noexcept : m_type(other.m_type), m_data(other.m_data) {
  other.m_data = nullptr;
}
// The by-value argument is complete before this object changes. After the swap it holds the old
// record and deletes it on return, which also covers self-assignment.
RecordValue& RecordValue::operator=(RecordValue other) noexcept {
  std::swap(m_type, other.m_type);
  std::swap(m_data, other.m_data);
  return *this;
}
RecordValue::~RecordValue() {
  if (m_data) m_type->m_deleteRecord(m_data);
}

std::string Value::ToString() const {
  switch (m_kind) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return *Get<bool>() ? "true" : "false";
    case ValueKind::Float: return NumberText(*Get<float>());
    case ValueKind::Double: return NumberText(*Get<double>());
    case ValueKind::String: return *Get<std::string>();
    case ValueKind::Enum: {
      const EnumValue& e = *Get<EnumValue>();
      const EnumEntry* entry = e.type->FindEnumEntry(e.value);
      return entry ? entry->name : std::to_string(e.value);
    }
    case ValueKind::Vector2: {
      Vector2 v = *Get<Vector2>();
      return Tuple("(", {v.x, v.y});
    }
    case ValueKind::Vector3: {
      Vector3 v = *Get<Vector3>();
      return Tuple("(", {v.x, v.y, v.z});
    }
    case ValueKind::Vector4: {
      Vector4 v = *Get<Vector4>();
      return Tuple("(", {v.x, v.y, v.z, v.w});
    }
    case ValueKind::Quaternion: {
      Quaternion v = *Get<Quaternion>();
      return Tuple("(", {v.x, v.y, v.z, v.w});
    }
    case ValueKind::Color: {
      Color v = *Get<Color>();
      return Tuple("RGBA(", {v.r, v.g, v.b, v.a});
    }
    case ValueKind::Object: {
      Object* o = Get<Ref<Object>>()->Get();
      return o ? "Ref(" + o->Name() + ")" : "null";
    }
    case ValueKind::Record: return "{" + Get<RecordValue>()->Type().FullName() + "}";
    case ValueKind::List: {
      std::string out = "[";
      for (const Value& v : *Get<List>()) out += (out.size() > 1 ? ", " : "") + v.ToString();
      return out + "]";
    }
    default:
      if (const int64_t* s = Get<int64_t>()) return std::to_string(*s);
      return std::to_string(*Get<uint64_t>());
  }
}

std::string Value::Describe() const {
  if (m_kind == ValueKind::None) return "no value";
  if (m_kind == ValueKind::String) return "String \"" + *Get<std::string>() + "\"";
  if (m_kind == ValueKind::Enum) return Get<EnumValue>()->type->FullName() + " " + ToString();
  return std::string(ValueKindName(m_kind)) + " " + ToString();
}

// Kinds are compared first, so Int32 5 and Int64 5 differ although both hold an int64_t 5. Kinds
// without a branch here use the variant's own comparison, where a NaN is unequal to itself.
bool operator==(const Value& a, const Value& b) {
  if (a.m_kind != b.m_kind) return false;
  if (const Ref<Object>* r = a.Get<Ref<Object>>()) return r->Get() == b.Get<Ref<Object>>()->Get();
  if (const EnumValue* e = a.Get<EnumValue>()) return e->type == b.Get<EnumValue>()->type && e->value == b.Get<EnumValue>()->value;
  if (const RecordValue* r = a.Get<RecordValue>()) {
    const RecordValue& o = *b.Get<RecordValue>();
    if (&r->Type() != &o.Type()) return false;
    for (const Member* m : r->Type().AllMembers()) {
      // A member is read through a pointer to the part of the record that declares it, which for a
      // base type can lie at a different address than the whole record.
      const void* pa = r->Type().CastTo(const_cast<void*>(r->Data()), m->DeclaringType());
      const void* pb = o.Type().CastTo(const_cast<void*>(o.Data()), m->DeclaringType());
      if (!(m->Get(pa) == m->Get(pb))) return false;
    }
    return true;
  }
  return a.m_data == b.m_data;
}

Outcome<Value> ConvertValue(const Value& value, const ValueType& target) {
  switch (target.kind) {
    case ValueKind::None: return Failure{"no target kind to convert " + value.Describe() + " to"};
    case ValueKind::Int8:
    case ValueKind::UInt8:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::UInt64: return ToInteger(value, target.kind);
    case ValueKind::Float:
    case ValueKind::Double: return ToFloating(value, target.kind);
    case ValueKind::Enum: return ToEnum(value, target);
    case ValueKind::Object: return ToObject(value, target);
    case ValueKind::Record: return ToRecord(value, target);
    case ValueKind::List: return ToList(value, target);
    default:
      // Bool, String, the vectors, Quaternion and Color take their own kind only: Int32 1 is not
      // accepted as a Bool.
      if (value.Kind() == target.kind) return value;
      return Mismatch(value, target);
  }
}

}  // namespace engine
