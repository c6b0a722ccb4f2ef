#include "engine/script/script_delegate.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "engine/script/domain_life.h"
#include "engine/script/runtime.h"
#include "engine/script/script_type.h"

namespace engine::script {

ScriptDelegate::ScriptDelegate(MonoObject* obj, std::shared_ptr<const DomainLife> life)
    : m_delegate(ManagedObject::Hold(obj, life)), m_life(std::move(life)) {}

CallResult ScriptDelegate::Invoke(std::span<const Value> args) const {
  MonoObject* obj = m_delegate.Get();
  if (obj == nullptr) {
    return ScriptError{ScriptError::Kind::BadArguments, {}, "call of a delegate of an unloaded script domain", {}};
  }
  AttachCurrentThread();
  MonoMethod* invoke = mono_class_get_method_from_name(mono_object_get_class(obj), "Invoke", -1);
  if (invoke == nullptr) return ScriptError{ScriptError::Kind::MissingMember, {}, m_delegate.ClassName() + " is not a delegate", {}};
  return ScriptMethod(invoke, m_life).Invoke(m_delegate, args);
}

}  // namespace engine::script
