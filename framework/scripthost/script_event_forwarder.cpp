/*
 * Carries native events and clicks over to the script. CallEvent converts its arguments to script
 * values and passes them to HotFixCallEvent, while clicks go straight to the component on the
 * clicked object. Events sent before a script is loaded are dropped without an error.
 */
#include "framework/scripthost/script_event_forwarder.h"

#include <vector>

#include "framework/scripthost/hot_fix_call_click_event.h"
#include "framework/scripthost/hot_fix_call_event.h"
#include "framework/scripthost/script_host_domain.h"
#include "framework/scripthost/script_values.h"

namespace {

// Visitor for ScriptEventArg: std::visit needs a matching overload for each type the variant can
// hold.
struct ToScriptValue {
  engine::script::Value operator()(int32_t n) const { return n; }
  engine::script::Value operator()(float n) const { return n; }
  // Without this overload a bool would be promoted and reach the script as an int.
  engine::script::Value operator()(bool b) const { return b; }
  engine::script::Value operator()(const std::string& s) const { return s; }
  engine::script::Value operator()(engine::Vector2 v) const { return v; }
  // A dead object reaches the script as null.
  engine::script::Value operator()(const engine::Ref<engine::SceneObject>& obj) const {
    return ToScriptSceneObject(obj.Get());
  }
};

}  // namespace

ScriptEventForwarder& ScriptEventForwarder::Shared() {
  static ScriptEventForwarder forwarder;
  return forwarder;
}

void ScriptEventForwarder::CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args) {
  HotFixCallEvent* events = HotFixCallEvent::Instance();
  if (events == nullptr || !ScriptHostHasScript()) return;
  std::vector<engine::script::Value> values;
  values.reserve(args.size());
  for (const ScriptEventArg& arg : args) values.push_back(std::visit(ToScriptValue{}, arg));
  events->CallEvent(eventName, values);
}

bool ScriptEventForwarder::HasEvent(std::string_view eventName, size_t argCount) {
  HotFixCallEvent* events = HotFixCallEvent::Instance();
  // The same conditions as in CallEvent come first, so an event that CallEvent would drop is
  // reported as absent.
  return events != nullptr && ScriptHostHasScript() && events->HasEvent(eventName, argCount);
}

// The result says whether the object has a click component, not what its handler did.
bool ScriptEventForwarder::CallClickEvent(engine::SceneObject& obj) {
  auto* click = obj.GetComponent<HotFixCallClickEvent>();
  if (click == nullptr) return false;
  click->OnClick();
  return true;
}
