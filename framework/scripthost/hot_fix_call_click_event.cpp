/*
 * Binds on waking and again before each click, so a click after a reload reaches the new script's
 * handler.
 */
#include "framework/scripthost/hot_fix_call_click_event.h"

#include "framework/scripthost/script_values.h"

void HotFixCallClickEvent::Awake() { Bind(); }

bool HotFixCallClickEvent::Bind() {
  int before = m_boundGeneration;
  if (!BindScriptClassOfCurrentGeneration(bindClass, classType, instance, m_boundGeneration)) return false;
  // A method found in an older generation is stale and must be looked up again; an empty one is
  // retried too.
  if (m_boundGeneration != before || !onClick) onClick = classType.FindMethod("CallClickEvent", 1);
  return true;
}

void HotFixCallClickEvent::OnClick() {
  if (!Bind() || !onClick) return;
  const engine::script::Value args[] = {ToScriptSceneObject(GetSceneObject())};
  ValueOrThrow(onClick.InvokeStatic(args));
}
