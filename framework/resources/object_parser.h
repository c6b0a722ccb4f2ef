#pragma once
// Sets the public fields of a registered type from an XML element's attributes, by exact,
// case-sensitive name, in document order. Numbers are read without the process locale; a
// malformed or out-of-range number stops the element with FormatError and lastError() names
// the attribute, the value and the problem. Enumerations take a member's name or declared
// value (anything else leaves the field unchanged); other kinds (bool, vectors, records,
// references) are never set from attributes. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/platform/outcome.h"
#include "engine/platform/xml_document.h"
#include "framework/resources/number_text.h"

class ObjectParser {
 public:
  enum class Result : int32_t { OK = 0, FieldNotExist = 1, InvalidEnum = 2, FormatError = 3 };

  // Raw attribute text (nullopt for a missing value) to a value of the field's kind.
  using StringConverter = std::function<engine::Outcome<engine::Value>(std::optional<std::string_view>)>;
  template <class TIn, class TOut>
  using Converter = std::function<engine::Outcome<TOut>(TIn)>;

  // `target` points to an object of `type`. Yields only OK and FormatError.
  static Result Parse(const engine::XmlElementView& element, void* target, const engine::TypeInfo& type);
  static Result Parse(const engine::XmlElement& element, void* target, const engine::TypeInfo& type) {
    std::vector<engine::XmlAttribute> attributes;
    return Parse(element.View(attributes), target, type);
  }
  template <class T, class Element>
  static Result Parse(const Element& element, T& target) {
    return Parse(element, &target, engine::TypeOf<T>());
  }

  // The most recent format error; never cleared.
  static const std::string& lastError() { return s_lastError; }

  // `value` as T through T's table converter (empty text gives 0). T is one of the eleven
  // table kinds; the failure is the converter's reason.
  template <class T>
  [[nodiscard]] static engine::Outcome<T> GetConvert(std::optional<std::string_view> value);
  // T's default when index is not below values.size().
  // (Defined for the eleven kinds in object_parser.cpp.)
  template <class T>
  [[nodiscard]] static engine::Outcome<T> GetConvert(size_t index, std::span<const std::string> values);

  // Wraps a text converter: T's default for a missing or empty text, else converter(text).
  template <class T>
  static StringConverter MakeConverter(Converter<std::string_view, T> converter) {
    return [converter = std::move(converter)](std::optional<std::string_view> text) -> engine::Outcome<engine::Value> {
      if (!text || text->empty()) return engine::Value(T{});
      engine::Outcome<T> value = converter(*text);
      if (!value) return engine::Fail(value.Error());
      return engine::Value(*value);
    };
  }

  // The converter of a field kind, or nullptr for kinds attributes never set.
  static const StringConverter* ConverterFor(engine::ValueKind kind);

 private:
  static const std::vector<std::pair<engine::ValueKind, StringConverter>>& _predefinedConverters();
  static inline std::string s_lastError;
};

template <class T>
engine::Outcome<T> ObjectParser::GetConvert(std::optional<std::string_view> value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(value.value_or(std::string_view()));
  } else {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "GetConvert<T> needs a number kind or text");
    if (!value || value->empty()) return T{};
    if constexpr (std::is_floating_point_v<T>) {
      return ParseFloatText<T>(*value);
    } else {
      return ParseIntegerText<T>(*value);
    }
  }
}
