#pragma once
// A managed delegate held by native code.
//
// It crosses as a GC handle (ManagedObject): native code never keeps its address, reads the
// handle on each call and frees it with the last holder.

#include <memory>
#include <span>

#include "engine/script/script_type.h"
#include "engine/script/value.h"

typedef struct _MonoObject MonoObject;

namespace engine::script {

class DomainLife;

class ScriptDelegate {
 public:
  ScriptDelegate() = default;
  // Holds the delegate obj, an object of the domain whose life is life; empty for null.
  // Throws std::invalid_argument when obj is not a delegate.
  ScriptDelegate(MonoObject* obj, std::shared_ptr<const DomainLife> life);

  explicit operator bool() const { return static_cast<bool>(m_delegate); }
  // Calls the delegate's Invoke, with the argument checks and errors of ScriptMethod::Invoke.
  CallResult Invoke(std::span<const Value> args = {}) const;
  const ManagedObject& Object() const { return m_delegate; }

 private:
  ManagedObject m_delegate;
  // Looked up once: tween setters and getters call it every frame.
  ScriptMethod m_invoke;
};

}  // namespace engine::script
