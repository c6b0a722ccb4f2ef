/*
 * Converts between JSON and reflected values in both directions. Reading recurses through Read and
 * ReadFields, which walk the JSON beside the expected type and carry a path such as "a.b[2]", so a
 * failure is returned with the place where it occurred. Writing recurses through ValueToJson and
 * WriteJsonFields and needs no expected type, since the value knows its kind. Object references go
 * through a codec supplied by the caller; without one they are written as null and only null can
 * be read.
 */
#include "engine/core/json_mapping.h"

#include <charconv>

namespace engine {

using nlohmann::json;

// Phrases a JSON value for "expected X, got Y" messages. Strings and numbers include their
// content, arrays and objects only their sort.
std::string DescribeJson(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "a JSON object";
    case json::value_t::array: return "a JSON array";
    case json::value_t::string: return "String \"" + j.get_ref<const std::string&>() + "\"";
    case json::value_t::boolean: return j.get<bool>() ? "Bool true" : "Bool false";
    default: return "the number " + j.dump();
  }
}

namespace {

// At the top level the path is empty, and the problem then stands alone without a leading colon.
Failure AtField(const std::string& path, const std::string& problem) {
  return Failure{path.empty() ? problem : path + ": " + problem};
}

Failure Expecting(const std::string& path, const ValueType& type, const json& j) {
  return AtField(path, "expected " + type.Name() + ", got " + DescribeJson(j));
}

std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// Number of components in the JSON array form; 0 marks a kind that has none.
int VectorSize(ValueKind kind) {
  switch (kind) {
    case ValueKind::Vector2: return 2;
    case ValueKind::Vector3: return 3;
    case ValueKind::Vector4:
    case ValueKind::Quaternion:
    case ValueKind::Color: return 4;
    default: return 0;
  }
}

// The double nearest the float's shortest decimal text, so 0.1f is written as 0.1.
double Shortest(float v) {
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  double d = v;
  std::from_chars(buf, end, d);
  return d;
}

Outcome<Value> Read(const json& j, const ValueType& type, const JsonReadOptions& options, const Value* current,
                     const std::string& path);

// Writes into the instance member by member. A failure part way leaves the members before it
// already changed, so a caller that needs all or nothing has to work on a copy, as Read does for
// records.
Status ReadFields(const json& j, const Instance& instance, const JsonReadOptions& options,
                          const std::string& path) {
  const TypeInfo& type = *instance.type;
  if (!j.is_object()) return AtField(path, "expected a JSON object for " + type.FullName() + ", got " + DescribeJson(j));
  // A separate pass before the first write, so an unknown or read-only name is reported while the
  // instance is still untouched.
  if (options.rejectUnknownFields) {
    for (const auto& item : j.items()) {
      const Member* member = type.FindMember(item.key());
      if (!member) return AtField(Join(path, item.key()), "unknown field on " + type.FullName());
      if (!member->CanWrite()) return AtField(Join(path, item.key()), type.FullName() + "." + item.key() + " is read-only");
    }
  }
  for (const Member* member : type.AllMembers()) {
    if (!member->CanWrite()) continue;
    auto it = j.find(member->Name());
    // A missing field and an explicit null both keep the member's present value.
    if (it == j.end() || it->is_null()) continue;
    // The pointer depends on the member, since an inherited one needs the address of its declaring
    // base.
    void* target = instance.As(member->DeclaringType());
    std::string fieldPath = Join(path, member->Name());
    Value currentValue;
    // Nested records are merged, not replaced: if the record holds x 1 and y 2 and the JSON gives
    // only y 5, the result is x 1 and y 5.
    if (member->Type().kind == ValueKind::Record) currentValue = member->Get(target);
    Outcome<Value> value = Read(*it, member->Type(), options, currentValue.IsNone() ? nullptr : &currentValue, fieldPath);
    if (!value) return Failure{value.Error()};
    if (Status set = member->Set(target, *value); !set) return AtField(path, set.Error());
  }
  return {};
}

Outcome<Value> Read(const json& j, const ValueType& type, const JsonReadOptions& options, const Value* current,
                     const std::string& path) {
  switch (type.kind) {
    case ValueKind::Record: {
      const RecordValue* start = current ? current->Get<RecordValue>() : nullptr;
      // Starts from a copy of the current record when its type matches exactly, otherwise from a
      // new record of the expected type. Fields go into this local record, so a failed read does
      // not alter the caller's value.
      RecordValue record = start && &start->Type() == type.Type() ? *start : RecordValue(*type.Type(), nullptr);
      if (Status read = ReadFields(j, Instance{record.Data(), &record.Type()}, options, path); !read)
        return Failure{read.Error()};
      return Value(std::move(record));
    }
    // A list is rebuilt from the JSON alone. Elements get no current value, so a record inside a
    // list does not inherit fields from the old element at its index.
    case ValueKind::List: {
      if (!j.is_array()) return Expecting(path, type, j);
      ValueType element = type.Element();
      Value::List items;
      items.reserve(j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        Outcome<Value> item = Read(j[i], element, options, nullptr, path + "[" + std::to_string(i) + "]");
        if (!item) return item;
        items.push_back(std::move(*item));
      }
      return Value(std::move(items));
    }
    case ValueKind::Object: {
      // Reached for list elements and direct calls; for a member, ReadFields has already skipped
      // the null.
      if (j.is_null()) return Value(nullptr);
      if (!options.references) return AtField(path, "an object reference needs a template, got " + DescribeJson(j));
      Outcome<Value> ref = options.references->read(j, type);
      if (!ref) return AtField(path, ref.Error());
      return ref;
    }
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Vector4:
    case ValueKind::Quaternion:
    case ValueKind::Color: {
      int n = VectorSize(type.kind);
      // The length must match exactly: a Color with three numbers is refused, not filled up with a
      // default alpha.
      if (!j.is_array() || j.size() != static_cast<size_t>(n))
        return AtField(path, "expected " + type.Name() + " as an array of " + std::to_string(n) + " numbers, got " +
                                 (j.is_array() ? std::to_string(j.size()) + " elements" : DescribeJson(j)));
      float c[4] = {0, 0, 0, 0};
      for (int i = 0; i < n; ++i) {
        const json& part = j[static_cast<size_t>(i)];
        std::string partPath = path + "[" + std::to_string(i) + "]";
        if (!part.is_number()) return AtField(partPath, "expected a number, got " + DescribeJson(part));
        // Narrowing to float goes through ConvertValue, so components obey the same conversion
        // rules as a single Float, and its error gets the index in the path.
        Outcome<Value> f = ConvertValue(Value(part.get<double>()), {ValueKind::Float});
        if (!f) return AtField(partPath, f.Error());
        c[i] = *f->Get<float>();
      }
      switch (type.kind) {
        case ValueKind::Vector2: return Value(Vector2{c[0], c[1]});
        case ValueKind::Vector3: return Value(Vector3{c[0], c[1], c[2]});
        case ValueKind::Vector4: return Value(Vector4{c[0], c[1], c[2], c[3]});
        case ValueKind::Quaternion: return Value(Quaternion{c[0], c[1], c[2], c[3]});
        default: return Value(Color{c[0], c[1], c[2], c[3]});
      }
    }
    // Scalars are read in the form JSON gives them, and ConvertValue then decides whether that
    // fits the expected type. Null, arrays and objects have no scalar form and fail here.
    default: {
      Value scalar;
      switch (j.type()) {
        case json::value_t::boolean: scalar = j.get<bool>(); break;
        case json::value_t::number_integer: scalar = j.get<int64_t>(); break;
        case json::value_t::number_unsigned: {
          // nlohmann reads every non-negative integer as unsigned; only huge ones need to be.
          uint64_t u = j.get<uint64_t>();
          // So 5 becomes a signed 5, while 9223372036854775808, one above INT64_MAX, stays
          // unsigned.
          scalar = u <= static_cast<uint64_t>(INT64_MAX) ? Value(static_cast<int64_t>(u)) : Value(u);
          break;
        }
        case json::value_t::number_float: scalar = j.get<double>(); break;
        case json::value_t::string: scalar = j.get<std::string>(); break;
        default: return Expecting(path, type, j);
      }
      Outcome<Value> converted = ConvertValue(scalar, type);
      if (!converted) return AtField(path, converted.Error());
      return converted;
    }
  }
}

}  // namespace

// The value in current matters only for a record, which is then updated from it; other kinds
// ignore it.
Outcome<Value> ValueFromJson(const json& j, const ValueType& type, const JsonReadOptions& options, const Value* current) {
  return Read(j, type, options, current, "");
}

json ValueToJson(const Value& value, const JsonReferenceCodec* references) {
  switch (value.Kind()) {
    case ValueKind::None: return nullptr;
    case ValueKind::Bool: return *value.Get<bool>();
    case ValueKind::Float: return Shortest(*value.Get<float>());
    case ValueKind::Double: return *value.Get<double>();
    case ValueKind::String: return *value.Get<std::string>();
    // Written by name where an entry matches; a number with no entry, such as a combination of
    // flags, is written as the number so it is not lost.
    case ValueKind::Enum: {
      const EnumValue& e = *value.Get<EnumValue>();
      if (const EnumEntry* entry = e.type->FindEnumEntry(e.value)) return entry->name;
      return e.value;
    }
    case ValueKind::Vector2: {
      Vector2 v = *value.Get<Vector2>();
      return json::array({Shortest(v.x), Shortest(v.y)});
    }
    case ValueKind::Vector3: {
      Vector3 v = *value.Get<Vector3>();
      return json::array({Shortest(v.x), Shortest(v.y), Shortest(v.z)});
    }
    case ValueKind::Vector4: {
      Vector4 v = *value.Get<Vector4>();
      return json::array({Shortest(v.x), Shortest(v.y), Shortest(v.z), Shortest(v.w)});
    }
    case ValueKind::Quaternion: {
      Quaternion v = *value.Get<Quaternion>();
      return json::array({Shortest(v.x), Shortest(v.y), Shortest(v.z), Shortest(v.w)});
    }
    case ValueKind::Color: {
      Color v = *value.Get<Color>();
      return json::array({Shortest(v.r), Shortest(v.g), Shortest(v.b), Shortest(v.a)});
    }
    // A reference whose target is gone is written as null, just like an empty one.
    case ValueKind::Object: {
      Object* target = value.Get<Ref<Object>>()->Get();
      return target && references ? references->write(target) : json(nullptr);
    }
    case ValueKind::Record: {
      const RecordValue& record = *value.Get<RecordValue>();
      // The cast is needed because Instance holds a mutable pointer; the record is only read
      // through it.
      return WriteJsonFields(Instance{const_cast<void*>(record.Data()), &record.Type()}, references);
    }
    case ValueKind::List: {
      json out = json::array();
      for (const Value& item : *value.Get<Value::List>()) out.push_back(ValueToJson(item, references));
      return out;
    }
    // What remains are the integer kinds, stored as either int64_t or uint64_t. A new ValueKind
    // needs its own case above, or the last line would dereference null.
    default:
      if (const int64_t* s = value.Get<int64_t>()) return *s;
      return *value.Get<uint64_t>();
  }
}

Status ReadJsonFields(const json& j, const Instance& instance, const JsonReadOptions& options) {
  return ReadFields(j, instance, options, "");
}

// Writing selects members by IsSerialized, whereas ReadFields accepts those with CanWrite, so a
// member that is not written here can still be set from JSON that names it. Keys come out sorted
// by name, since nlohmann::json keeps its objects ordered by key.
json WriteJsonFields(const Instance& instance, const JsonReferenceCodec* references) {
  json out = json::object();
  for (const Member* member : instance.type->AllMembers())
    if (member->IsSerialized()) out[member->Name()] = ValueToJson(member->Get(instance.As(member->DeclaringType())), references);
  return out;
}

}  // namespace engine
