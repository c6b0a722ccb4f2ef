#include "framework/scripthost/hot_fix_call_click_event.h"

#include "framework/scripthost/script_values.h"

void HotFixCallClickEvent::Awake() {
  BindScriptClass(bindClass, classType, instance);
  onClick = classType.FindMethod("CallClickEvent", 1);
}

void HotFixCallClickEvent::OnClick() {
  if (!onClick) return;
  const engine::script::Value args[] = {ToScriptSceneObject(GetSceneObject())};
  ValueOrThrow(onClick.InvokeStatic(args));
}
