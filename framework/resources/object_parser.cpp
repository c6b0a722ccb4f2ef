#include "framework/resources/object_parser.h"

#include "engine/platform/format.h"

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

}  // namespace

ObjectParser::Result ObjectParser::Parse(const engine::XmlElement& element, void* target, const engine::TypeInfo& type) {
  const engine::Instance instance{target, &type};
  for (const engine::XmlAttribute& attribute : element.Attributes()) {
    const engine::Member* member = type.FindMember(attribute.name);
    if (member == nullptr || member->Kind() != engine::MemberKind::Field || !member->CanWrite()) continue;
    void* owner = instance.As(member->DeclaringType());
    engine::ValueKind kind = member->Type().kind;
    if (const StringConverter* converter = ConverterFor(kind)) {
      engine::Outcome<engine::Value> value = (*converter)(attribute.value);
      if (!value) {
        s_lastError = engine::Format("format error for field {0}, value is {1}, error message = {2}", attribute.name,
                                     attribute.value, value.Error());
        return Result::FormatError;
      }
      // The value already has the field's kind, so the registry's own conversion cannot fail.
      (void)member->Set(owner, *value);
    } else if (kind == engine::ValueKind::Enum && !attribute.value.empty()) {
      const engine::TypeInfo* enumType = member->Type().Type();
      if (const engine::EnumEntry* entry = enumType ? FindEnumMember(*enumType, attribute.value) : nullptr)
        (void)member->Set(owner, engine::Value(engine::EnumValue{enumType, entry->value}));
    }
  }
  return Result::OK;
}
