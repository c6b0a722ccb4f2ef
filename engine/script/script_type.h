#pragma once
// Classes and methods of a loaded script, and calls into them. Metadata pointers stay valid
// while their domain is loaded; objects are passed as ManagedObject handles. Main thread only.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/outcome.h"
#include "engine/script/value.h"

typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;

namespace engine::script {

class DomainLife;
class Domain;

class ScriptMethod {
 public:
  ScriptMethod() = default;

  explicit operator bool() const { return m_method != nullptr; }
  bool IsStatic() const;
  int ParameterCount() const;
  // "Ns.Type:Name (param types)".
  std::string FullName() const;

  // Calls the method; self is ignored for a static method and must be an instance of the
  // class otherwise. The arguments are checked against the parameter types first: a
  // mismatch is a BadArguments error naming the method, and nothing runs. A managed
  // exception comes back as an Exception error with the script's stack.
  CallResult Invoke(const ManagedObject& self, std::span<const Value> args) const;
  CallResult InvokeStatic(std::span<const Value> args = {}) const { return Invoke({}, args); }

  // The runtime's native-to-managed thunk for the method (see mono_method_get_unmanaged_thunk).
  void* UnmanagedThunk() const;

  MonoMethod* Raw() const { return m_method; }

 private:
  friend class ScriptType;
  ScriptMethod(MonoMethod* method, const Domain* domain);

  // Parameterless or single-bool static void methods run through a cached thunk: the frame
  // hooks take this path every frame.
  enum class FastShape { None, Void, Bool };

  MonoMethod* m_method = nullptr;
  const Domain* m_domain = nullptr;
  FastShape m_fast = FastShape::None;
  mutable void* m_thunk = nullptr;
};

class ScriptType {
 public:
  ScriptType() = default;

  explicit operator bool() const { return m_class != nullptr; }
  std::string FullName() const;

  // The method name with paramCount parameters, declared here or inherited; empty if none.
  ScriptMethod FindMethod(std::string_view name, int paramCount) const;

  // A new instance with its parameterless constructor run.
  CallResult New() const;

  MonoClass* Raw() const { return m_class; }

 private:
  friend class Domain;
  ScriptType(MonoClass* klass, const Domain* domain) : m_class(klass), m_domain(domain) {}

  MonoClass* m_class = nullptr;
  const Domain* m_domain = nullptr;
};

}  // namespace engine::script
