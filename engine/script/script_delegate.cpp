/*
 * Makes a managed delegate callable from native code: the constructor finds its Invoke method
 * once, and each later call passes the held delegate to that method as the receiver.
 */
#include "engine/script/script_delegate.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <stdexcept>

#include "engine/script/domain_life.h"
#include "engine/script/managed_error.h"
#include "engine/script/runtime.h"
#include "engine/script/script_type.h"

namespace engine::script {

ScriptDelegate::ScriptDelegate(MonoObject* obj, std::shared_ptr<const DomainLife> life) {
  if (obj == nullptr) return;
  AttachCurrentThread();
  // A count of -1 accepts any number of parameters, so only the name is matched.
  MonoMethod* invoke = mono_class_get_method_from_name(mono_object_get_class(obj), "Invoke", -1);
  if (invoke == nullptr) throw std::invalid_argument(ClassFullName(mono_object_get_class(obj)) + " is not a delegate");
  m_delegate = ManagedObject::Hold(obj, life);
  // Only this last use may move life, as Hold above still needs it.
  m_invoke = ScriptMethod(invoke, std::move(life));
}

CallResult ScriptDelegate::Invoke(std::span<const Value> args) const {
  if (!m_delegate) {
    return ScriptError{ScriptError::Kind::BadArguments, {}, "call of an empty delegate or one of an unloaded script domain", {}};
  }
  return m_invoke.Invoke(m_delegate, args);
}

}  // namespace engine::script
