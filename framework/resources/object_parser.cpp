#include "framework/resources/object_parser.h"

#include <type_traits>
#include <unordered_map>

#include "engine/platform/format.h"
#include "engine/platform/short_text.h"

namespace {

template <class T>
ObjectParser::StringConverter NumberConverter() {
  return ObjectParser::MakeConverter<T>([](std::string_view text) { return ObjectParser::GetConvert<T>(text); });
}

engine::Outcome<engine::Value> ConvertText(std::optional<std::string_view> text) {
  return engine::Value(std::string(text.value_or(std::string_view())));
}

}  // namespace

const std::vector<std::pair<engine::ValueKind, ObjectParser::StringConverter>>& ObjectParser::_predefinedConverters() {
  using engine::ValueKind;
  static const std::vector<std::pair<ValueKind, StringConverter>> converters = {
      {ValueKind::Int64, NumberConverter<int64_t>()},   {ValueKind::UInt64, NumberConverter<uint64_t>()},
      {ValueKind::Int32, NumberConverter<int32_t>()},   {ValueKind::UInt32, NumberConverter<uint32_t>()},
      {ValueKind::Int16, NumberConverter<int16_t>()},   {ValueKind::UInt16, NumberConverter<uint16_t>()},
      {ValueKind::UInt8, NumberConverter<uint8_t>()},   {ValueKind::Int8, NumberConverter<int8_t>()},
      {ValueKind::Float, NumberConverter<float>()},     {ValueKind::Double, NumberConverter<double>()},
      {ValueKind::String, ConvertText},
  };
  return converters;
}

const ObjectParser::StringConverter* ObjectParser::ConverterFor(engine::ValueKind kind) {
  for (const auto& [k, converter] : _predefinedConverters())
    if (k == kind) return &converter;
  return nullptr;
}

namespace {

// An enumeration member by exact name, else by decimal 32-bit value; nullptr when neither.
const engine::EnumEntry* FindEnumMember(const engine::TypeInfo& enumType, std::string_view text) {
  if (const engine::EnumEntry* byName = enumType.FindEnumEntry(text)) return byName;
  engine::Outcome<int32_t> number = ParseIntegerText<int32_t>(text);
  return number ? enumType.FindEnumEntry(static_cast<int64_t>(*number)) : nullptr;
}

// Calls visit(std::type_identity<T>{}) with the C++ type of a converter-table kind; returns
// `otherwise` for the kinds attributes never set.
template <class Visit, class Result>
Result WithCellType(engine::ValueKind kind, Visit&& visit, Result otherwise) {
  using engine::ValueKind;
  switch (kind) {
    case ValueKind::Int64: return visit(std::type_identity<int64_t>{});
    case ValueKind::UInt64: return visit(std::type_identity<uint64_t>{});
    case ValueKind::Int32: return visit(std::type_identity<int32_t>{});
    case ValueKind::UInt32: return visit(std::type_identity<uint32_t>{});
    case ValueKind::Int16: return visit(std::type_identity<int16_t>{});
    case ValueKind::UInt16: return visit(std::type_identity<uint16_t>{});
    case ValueKind::UInt8: return visit(std::type_identity<uint8_t>{});
    case ValueKind::Int8: return visit(std::type_identity<int8_t>{});
    case ValueKind::Float: return visit(std::type_identity<float>{});
    case ValueKind::Double: return visit(std::type_identity<double>{});
    case ValueKind::String: return visit(std::type_identity<std::string>{});
    default: return otherwise;
  }
}

struct FieldSlot;

// Sets a slot's field from an attribute's text; false after setting `error` to the reason a
// number did not read.
using FieldWriter = bool (*)(const FieldSlot& slot, void* owner, std::string_view text, std::string& error);

// How one attribute name is applied to one type, resolved once per type: tables have
// thousands of rows of a handful of fields.
struct FieldSlot {
  std::string name;
  const engine::Member* member;
  FieldWriter write;
  const engine::TypeInfo* enumType;  // null unless an enumeration
  // The field is of the kind's own C++ type, so it is written in place rather than through a
  // Value (a field of another type of the same kind, say long long for Int64, is not).
  bool inPlace;
  // Declared by the parsed type itself, so the row's own address is the owner's.
  bool ownField;
  // For a field at a fixed offset, that offset once a first row has shown it; -1 until then.
  mutable ptrdiff_t offset = -1;

  void* FieldIn(void* owner) const {
    if (offset >= 0) return static_cast<char*>(owner) + offset;
    void* field = member->FieldAddress(owner);
    if (member->HasFixedOffset()) offset = static_cast<char*>(field) - static_cast<char*>(owner);
    return field;
  }
};

// Sets one field from its attribute text as the kind's table converter would, without the
// converter's Value and the registry's conversion: the text goes straight into a String field
// and a number is parsed as exactly the field's kind (thousands of cells go through here, so
// success builds no status).
template <class T>
bool WriteCell(const FieldSlot& slot, void* owner, std::string_view text, std::string& error) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (slot.inPlace) {
      static_cast<std::string*>(slot.FieldIn(owner))->assign(text);
    } else {
      slot.member->SetText(owner, text);
    }
    return true;
  } else {
    auto readPlain = [](std::string_view cell, T& out) {
      if constexpr (std::is_integral_v<T>) {
        return ReadPlainInteger(cell, out);
      } else {
        return ReadPlainFloat(cell, out);
      }
    };
    if (T plain; slot.inPlace && readPlain(text, plain)) {
      *static_cast<T*>(slot.FieldIn(owner)) = plain;
      return true;
    }
    engine::Outcome<T> value = ObjectParser::GetConvert<T>(text);
    if (!value) {
      error = value.Error();
      return false;
    }
    if (slot.inPlace) {
      *static_cast<T*>(slot.FieldIn(owner)) = *value;
    } else {
      slot.member->SetExact(owner, engine::Value(*value));
    }
    return true;
  }
}

// Empty or unknown text leaves the field as it is.
bool WriteEnum(const FieldSlot& slot, void* owner, std::string_view text, std::string&) {
  if (text.empty()) return true;
  if (const engine::EnumEntry* entry = FindEnumMember(*slot.enumType, text))
    (void)slot.member->Set(owner, engine::Value(engine::EnumValue{slot.enumType, entry->value}));
  return true;
}

// The slots of one type, and the slot each attribute position of the last element took: rows
// of one table give their attributes in one order, so that slot is tried first, and not even
// checked while the elements share a layout.
struct TypeSlots {
  std::vector<FieldSlot> slots;
  // By attribute position: the slot taken and the words of the name that took it, compared
  // without reaching into the slot.
  struct Taken {
    const FieldSlot* slot = nullptr;
    engine::ShortTextWords name;
  };
  std::vector<Taken> lastOrder;
  // The positions of the last element that set a field, in order.
  struct Step {
    size_t position;
    const FieldSlot* slot;
  };
  std::vector<Step> plan;
  uint64_t lastLayout = 0;  // the layout of the element the plan was made for

  // The plan made for the element's attribute names.
  const std::vector<Step>& PlanFor(const engine::XmlElementView& element) {
    if (element.layout != 0 && element.layout == lastLayout) return plan;
    plan.clear();
    for (size_t position = 0; position < element.attributes.size(); ++position)
      if (const FieldSlot* slot = TakeSlot(position, element.attributes[position].name)) plan.push_back({position, slot});
    lastLayout = element.layout;
    return plan;
  }

 private:
  const FieldSlot* TakeSlot(size_t position, std::string_view name) {
    const engine::ShortTextWords words = engine::WordsOf(name);
    if (position < lastOrder.size() && lastOrder[position].slot != nullptr && lastOrder[position].name.SameAs(words))
      return lastOrder[position].slot;
    const FieldSlot* found = nullptr;
    for (const FieldSlot& slot : slots) {
      if (engine::SameText(slot.name, name)) {
        found = &slot;
        break;
      }
    }
    if (position >= lastOrder.size()) lastOrder.resize(position + 1);
    lastOrder[position] = {found, words};
    return found;
  }
};

TypeSlots& SlotsOf(const engine::TypeInfo& type) {
  thread_local const engine::TypeInfo* s_lastType = nullptr;
  thread_local TypeSlots* s_lastSlots = nullptr;
  if (s_lastType == &type) return *s_lastSlots;
  thread_local std::unordered_map<const engine::TypeInfo*, TypeSlots> s_slots;
  auto [it, added] = s_slots.try_emplace(&type);
  if (added) {
    // Own members shadow inherited ones of the same name, as FindMember has it.
    for (const engine::Member* member : type.AllMembers()) {
      const engine::Member* visible = type.FindMember(member->Name());
      if (visible != member || member->Kind() != engine::MemberKind::Field || !member->CanWrite()) continue;
      const engine::ValueKind kind = member->Type().kind;
      const engine::TypeInfo* enumType = kind == engine::ValueKind::Enum ? member->Type().Type() : nullptr;
      FieldWriter write = WithCellType(
          kind, [](auto cell) -> FieldWriter { return &WriteCell<typename decltype(cell)::type>; }, FieldWriter{});
      if (write == nullptr && enumType != nullptr) write = &WriteEnum;
      if (write == nullptr) continue;
      const bool inPlace = WithCellType(
          kind, [&](auto cell) { return member->HoldsField<typename decltype(cell)::type>(); }, false);
      it->second.slots.push_back({member->Name(), member, write, enumType, inPlace, &member->DeclaringType() == &type});
    }
  }
  s_lastType = &type;
  s_lastSlots = &it->second;
  return it->second;
}

}  // namespace

ObjectParser::Result ObjectParser::Parse(const engine::XmlElementView& element, void* target,
                                         const engine::TypeInfo& type) {
  const engine::Instance instance{target, &type};
  std::string error;
  for (const TypeSlots::Step& step : SlotsOf(type).PlanFor(element)) {
    const FieldSlot& slot = *step.slot;
    const engine::XmlAttribute& attribute = element.attributes[step.position];
    void* owner = slot.ownField ? target : instance.As(slot.member->DeclaringType());
    if (!slot.write(slot, owner, attribute.value, error)) {
      s_lastError = engine::Format("format error for field {0}, value is {1}, error message = {2}", attribute.name,
                                   attribute.value, error);
      return Result::FormatError;
    }
  }
  return Result::OK;
}

template <class T>
engine::Outcome<T> ObjectParser::GetConvert(size_t index, std::span<const std::string> values) {
  if (index >= values.size()) return T{};
  return GetConvert<T>(std::optional<std::string_view>(values[index]));
}

template engine::Outcome<int64_t> ObjectParser::GetConvert<int64_t>(size_t, std::span<const std::string>);
template engine::Outcome<uint64_t> ObjectParser::GetConvert<uint64_t>(size_t, std::span<const std::string>);
template engine::Outcome<int32_t> ObjectParser::GetConvert<int32_t>(size_t, std::span<const std::string>);
template engine::Outcome<uint32_t> ObjectParser::GetConvert<uint32_t>(size_t, std::span<const std::string>);
template engine::Outcome<int16_t> ObjectParser::GetConvert<int16_t>(size_t, std::span<const std::string>);
template engine::Outcome<uint16_t> ObjectParser::GetConvert<uint16_t>(size_t, std::span<const std::string>);
template engine::Outcome<uint8_t> ObjectParser::GetConvert<uint8_t>(size_t, std::span<const std::string>);
template engine::Outcome<int8_t> ObjectParser::GetConvert<int8_t>(size_t, std::span<const std::string>);
template engine::Outcome<float> ObjectParser::GetConvert<float>(size_t, std::span<const std::string>);
template engine::Outcome<double> ObjectParser::GetConvert<double>(size_t, std::span<const std::string>);
template engine::Outcome<std::string> ObjectParser::GetConvert<std::string>(size_t, std::span<const std::string>);
