#include "framework/scripthost/hot_fix_call_event.h"

#include "framework/scripthost/script_values.h"

void HotFixCallEvent::Awake() {
  if (!AwakeAsSingleton()) return;
  BindScriptClass(bindClass, classType, instance);
}

void HotFixCallEvent::CallEvent(std::string_view eventName, std::span<const engine::script::Value> p) {
  onClick = classType.FindMethod(eventName, static_cast<int>(p.size()));
  if (!onClick || !onClick.IsStatic()) return;
  ValueOrThrow(onClick.InvokeStatic(p));
}
