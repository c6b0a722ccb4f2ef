#pragma once
// Values crossing the native/managed boundary, and the error a script call can end in.
//
// A managed object is held only through a GC handle: the collector may move it, so native
// memory never keeps its raw address. The handle is read on each use and freed when the last
// ManagedObject copy dies; objects of an unloaded domain read as null.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "engine/math/vector.h"

typedef struct _MonoObject MonoObject;

namespace engine::script {

class DomainLife;

class ManagedObject {
 public:
  ManagedObject() = default;
  // Holds obj (null gives an empty handle) for as long as a copy lives.
  static ManagedObject Hold(MonoObject* obj, std::shared_ptr<const DomainLife> domain);

  // The object now, or null when empty or its domain has been unloaded.
  MonoObject* Get() const;
  explicit operator bool() const { return Get() != nullptr; }
  // The full name of the object's class, empty for null.
  std::string ClassName() const;

 private:
  struct Handle;
  std::shared_ptr<const Handle> m_handle;
};

// An argument or result. Null (monostate) passes as a null reference; a float is C#'s float,
// a double C#'s double; a Vector2 is any C# struct named Vector2 of two floats (the binding
// assembly's Ondrel.Engine.Vector2); other value types travel boxed as objects.
using Value = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, ManagedObject, Vector2>;

// The text form of a value for messages: "null", "true", numbers, quoted text, class names.
std::string DescribeValue(const Value& value);

struct ScriptError {
  enum class Kind { MissingMember, BadArguments, Exception };
  Kind kind = Kind::Exception;
  // Exceptions: the exception's class full name.
  std::string exceptionType;
  std::string message;
  // The managed stack as the runtime prints it (with file and line when symbols were loaded).
  std::string stack;

  // "<type>: <message>" then the stack on the next line when there is one.
  std::string Text() const;
};

// The result of a script call: a value, or the error that ended it.
class [[nodiscard]] CallResult {
 public:
  CallResult(Value value) : m_value(std::move(value)) {}
  CallResult(ScriptError error) : m_error(std::make_shared<ScriptError>(std::move(error))) {}

  bool Ok() const { return m_error == nullptr; }
  explicit operator bool() const { return Ok(); }
  // Null when Ok().
  const ScriptError* Error() const { return m_error.get(); }
  const Value& GetValue() const { return m_value; }

 private:
  Value m_value;
  std::shared_ptr<const ScriptError> m_error;
};

}  // namespace engine::script
