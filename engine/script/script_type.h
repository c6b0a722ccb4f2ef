#pragma once
// Classes and methods of a loaded script, and calls into them. Each keeps its domain's life
// token: once the domain is unloaded, calls fail instead of touching freed metadata. Objects
// are passed as ManagedObject handles.

#include <cstdint>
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

  // The runtime's native-to-managed thunk for the method (see mono_method_get_unmanaged_thunk);
  // null once the domain is unloaded.
  void* UnmanagedThunk() const;

  MonoMethod* Raw() const { return m_method; }

 private:
  friend class ScriptType;
  friend class ScriptDelegate;
  ScriptMethod(MonoMethod* method, std::shared_ptr<const DomainLife> domain);

  // Parameterless or single-bool static void methods run through a cached thunk: the frame
  // hooks take this path every frame.
  enum class FastShape { None, Void, Bool };

  MonoMethod* m_method = nullptr;
  std::shared_ptr<const DomainLife> m_domain;
  FastShape m_fast = FastShape::None;
  uint32_t m_paramCount = 0;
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
  ScriptType(MonoClass* klass, std::shared_ptr<const DomainLife> domain)
      : m_class(klass), m_domain(std::move(domain)) {}

  MonoClass* m_class = nullptr;
  std::shared_ptr<const DomainLife> m_domain;
};

}  // namespace engine::script
