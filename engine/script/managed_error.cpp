#include "engine/script/managed_error.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace engine::script {
namespace {

std::string Utf8(MonoString* str) {
  if (str == nullptr) return {};
  char* chars = mono_string_to_utf8(str);
  std::string text = chars != nullptr ? chars : "";
  mono_free(chars);
  return text;
}

std::string StringProperty(MonoObject* obj, const char* name) {
  MonoProperty* property = mono_class_get_property_from_name(mono_object_get_class(obj), name);
  if (property == nullptr) return {};
  MonoObject* thrown = nullptr;
  MonoObject* value = mono_property_get_value(property, obj, nullptr, &thrown);
  if (thrown != nullptr) return {};
  return Utf8(reinterpret_cast<MonoString*>(value));
}

}  // namespace

ScriptError ErrorFromException(MonoObject* exception) {
  ScriptError error;
  error.kind = ScriptError::Kind::Exception;
  MonoClass* klass = mono_object_get_class(exception);
  std::string space = mono_class_get_namespace(klass);
  error.exceptionType = space.empty() ? mono_class_get_name(klass) : space + "." + mono_class_get_name(klass);
  error.message = StringProperty(exception, "Message");
  error.stack = StringProperty(exception, "StackTrace");
  return error;
}

}  // namespace engine::script
