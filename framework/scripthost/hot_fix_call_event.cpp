/*
 * Both CallEvent and HasEvent rebind first and then look the method up afresh, so no lookup is
 * reused across a reload.
 */
#include "framework/scripthost/hot_fix_call_event.h"

#include "framework/scripthost/script_values.h"

void HotFixCallEvent::Awake() {
  // A duplicate instance stops here without binding.
  if (!AwakeAsSingleton()) return;
  BindScriptClassOfCurrentGeneration(bindClass, classType, instance, m_boundGeneration);
}

void HotFixCallEvent::CallEvent(std::string_view eventName, std::span<const engine::script::Value> p) {
  if (!BindScriptClassOfCurrentGeneration(bindClass, classType, instance, m_boundGeneration)) return;
  onClick = classType.FindMethod(eventName, static_cast<int>(p.size()));
  // An instance method of that name counts as missing, the same test that HasEvent makes.
  if (!onClick || !onClick.IsStatic()) return;
  ValueOrThrow(onClick.InvokeStatic(p));
}

bool HotFixCallEvent::HasEvent(std::string_view eventName, size_t argCount) {
  if (!BindScriptClassOfCurrentGeneration(bindClass, classType, instance, m_boundGeneration)) return false;
  engine::script::ScriptMethod method = classType.FindMethod(eventName, static_cast<int>(argCount));
  return method && method.IsStatic();
}
