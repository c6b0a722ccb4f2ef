/*
 * Drives a script enumerator from native code by finding its methods by name and invoking them on
 * the held instance. RunScriptRoutine is the usual path: it steps MoveNext once a frame and calls
 * Dispose at the end. Failed invocations leave through ValueOrThrow as C++ exceptions.
 */
#include "framework/scripthost/routine_adapter.h"

#include <stdexcept>

#include "framework/scripthost/script_values.h"

using engine::script::ScriptMethod;
using engine::script::Value;

RoutineAdapter::RoutineAdapter(engine::script::ManagedObject instance, engine::script::ScriptType type)
    : instance(std::move(instance)), m_type(std::move(type)) {}

// The 0 asks for an overload without parameters. C# names an explicitly implemented interface
// method by its full interface name, so the plain name misses it and explicitName is tried next.
ScriptMethod RoutineAdapter::Lookup(ScriptMethod& method, bool& got, const char* name, const char* explicitName) {
  if (!got) {
    got = true;
    method = m_type.FindMethod(name, 0);
    if (!method && explicitName != nullptr) method = m_type.FindMethod(explicitName, 0);
  }
  return method;
}

Value RoutineAdapter::Call(const ScriptMethod& method) { return ValueOrThrow(method.Invoke(instance, {})); }

bool RoutineAdapter::MoveNext() {
  ScriptMethod method = Lookup(mMoveNextMethod, mMoveNextMethodGot, "MoveNext");
  if (!method) throw std::runtime_error(m_type.FullName() + " has no MoveNext");
  // A MoveNext that returns something other than a bool throws here.
  return std::get<bool>(Call(method));
}

Value RoutineAdapter::Current() {
  ScriptMethod method = Lookup(mCurrentMethod, mCurrentMethodGot, "get_Current", "System.Collections.IEnumerator.get_Current");
  return method ? Call(method) : Value{};
}

void RoutineAdapter::Reset() {
  if (ScriptMethod method = Lookup(mResetMethod, mResetMethodGot, "Reset")) Call(method);
}

void RoutineAdapter::Dispose() {
  if (ScriptMethod method = Lookup(mDisposeMethod, mDisposeMethodGot, "Dispose", "System.IDisposable.Dispose")) {
    Call(method);
  }
}

std::string RoutineAdapter::ToString() {
  if (!m_toStringGot) {
    m_toStringGot = true;
    m_toString = m_type.FindMethod("ToString", 0);
  }
  // Object's own ToString would print the class name too, but through a managed call.
  if (!m_toString || m_toString.FullName().rfind("System.Object:", 0) == 0) return m_type.FullName();
  return std::get<std::string>(Call(m_toString));
}

std::string ScriptObjectText(const engine::script::ManagedObject& obj, const engine::script::ScriptType& type) {
  return RoutineAdapter(obj, type).ToString();
}

// The adapter is taken by value so that it lives in the coroutine across frames. Current is not
// read, so whatever the script yields, the wait is one frame.
engine::Routine RunScriptRoutine(RoutineAdapter adapter) {
  while (adapter.MoveNext()) co_await engine::NextFrame{};
  adapter.Dispose();
}
