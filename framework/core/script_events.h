#pragma once
// How framework code that must not link the script runtime (UI widgets, touch routing) sends
// named events to the game script's event handler class. The script host installs the sink
// that forwards to `HotFixCallEvent` and `HotFixCallClickEvent`; tests install a recorder
// (script_events_test_util.h). With no sink a call does nothing.
//
// A call is a boundary: callers update their own state first, and whatever the sink throws is
// logged as an error naming the event, never passed on. Main thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"

using ScriptEventArg = std::variant<int32_t, float, bool, std::string, engine::Vector2, engine::Ref<engine::SceneObject>>;

class ScriptEventSink {
 public:
  virtual ~ScriptEventSink() = default;
  // The handler's static method eventName taking as many arguments as args has.
  virtual void CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args) = 0;
  // The click component on obj sends "CallClickEvent"; false when obj has none.
  virtual bool CallClickEvent(engine::SceneObject& obj) = 0;
  // Whether the handler has a static method eventName taking argCount arguments, for callers
  // that must undo their own state when nobody will hear the event.
  virtual bool HasEvent(std::string_view /*eventName*/, size_t /*argCount*/) { return true; }
};

namespace ScriptEvents {

void CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args);
inline void CallEvent(std::string_view eventName, std::initializer_list<ScriptEventArg> args) {
  CallEvent(eventName, std::span<const ScriptEventArg>(args.begin(), args.size()));
}
// False with no sink, or when the sink says the handler lacks the method (or fails to tell).
bool HasEvent(std::string_view eventName, size_t argCount);
// False when obj has no click component or no sink is installed.
bool CallClickEvent(engine::SceneObject& obj);

// Installs sink (null removes it) and returns the one it replaces.
ScriptEventSink* SetSink(ScriptEventSink* sink);
ScriptEventSink* Sink();

// "(1, (25, 0), 1)"-style text of an argument: numbers, quoted text, "(x, y)", an object's
// name or "null" for a dead one.
std::string Describe(const ScriptEventArg& arg);

}  // namespace ScriptEvents
