/*
 * Reads a Mono exception's class name and two of its properties as text to fill a ScriptError.
 */
#include "engine/script/managed_error.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "engine/script/internal_call.h"

namespace engine::script {
namespace {

std::string StringProperty(MonoObject* obj, const char* name) {
  MonoProperty* property = mono_class_get_property_from_name(mono_object_get_class(obj), name);
  if (property == nullptr) return {};
  MonoObject* thrown = nullptr;
  // The getter may be script code and may throw; passing &thrown catches that here, and the text
  // is then empty.
  MonoObject* value = mono_property_get_value(property, obj, nullptr, &thrown);
  if (thrown != nullptr) return {};
  // The cast holds only for string properties. A null value, such as the StackTrace of an
  // exception never thrown, becomes empty text.
  return ToUtf8(reinterpret_cast<MonoString*>(value));
}

}  // namespace

std::string ClassFullName(MonoClass* klass) {
  std::string space = mono_class_get_namespace(klass);
  std::string name = mono_class_get_name(klass);
  return space.empty() ? name : space + "." + name;
}

ScriptError ErrorFromException(MonoObject* exception) {
  ScriptError error;
  error.kind = ScriptError::Kind::Exception;
  error.exceptionType = ClassFullName(mono_object_get_class(exception));
  error.message = StringProperty(exception, "Message");
  error.stack = StringProperty(exception, "StackTrace");
  return error;
}

}  // namespace engine::script
