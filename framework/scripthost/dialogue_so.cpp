/*
 * Wraps the parameter in a one-element argument array and forwards it to HotFixCallEvent.
 */
#include "framework/scripthost/dialogue_so.h"

#include "framework/scripthost/hot_fix_call_event.h"

void DialogueSO::CallEvent(const std::string& parm) {
  const engine::script::Value args[] = {parm};
  HotFixCallEvent::Instance()->CallEvent("CallTaskEvent", args);
}
