/*
 * Forwards script events to one process-wide sink and stops whatever it throws at this boundary.
 * The three calls share a pattern: read the sink pointer, give a quiet answer when it is null, and
 * turn an exception into one logged error carrying the event name. Describe is separate and
 * renders an argument as text through a visitor.
 */
#include "framework/core/script_events.h"

#include <charconv>
#include <exception>
#include <utility>

#include "framework/core/game_logger.h"

namespace {

ScriptEventSink* g_sink = nullptr;

template <class T>
std::string NumberText(T number) {
  // to_chars writes no terminating zero, so the string is built from the start and end pointers. A
  // float gets its shortest exact form: 25 gives "25" and 1.5 gives "1.5".
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

// std::visit needs a call that fits each alternative of ScriptEventArg, so a type added there
// needs an overload here.
struct Describer {
  std::string operator()(int32_t n) const { return NumberText(n); }
  std::string operator()(float n) const { return NumberText(n); }
  std::string operator()(bool b) const { return b ? "true" : "false"; }
  std::string operator()(const std::string& s) const { return '"' + s + '"'; }
  std::string operator()(engine::Vector2 v) const { return "(" + NumberText(v.x) + ", " + NumberText(v.y) + ")"; }
  std::string operator()(const engine::Ref<engine::SceneObject>& obj) const { return obj ? obj->Name() : "null"; }
};

void LogFailure(std::string_view eventName, const char* what) {
  GameLogger::LogError("script event " + std::string(eventName) + " failed: " + what);
}

}  // namespace

namespace ScriptEvents {

void CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args) {
  ScriptEventSink* sink = g_sink;
  if (sink == nullptr) return;
  try {
    sink->CallEvent(eventName, args);
  } catch (const std::exception& e) {
    LogFailure(eventName, e.what());
  } catch (...) {
    LogFailure(eventName, "unknown error");
  }
}

bool HasEvent(std::string_view eventName, size_t argCount) {
  ScriptEventSink* sink = g_sink;
  if (sink == nullptr) return false;
  try {
    return sink->HasEvent(eventName, argCount);
  } catch (const std::exception& e) {
    LogFailure(eventName, e.what());
  } catch (...) {
    LogFailure(eventName, "unknown error");
  }
  return false;
}

bool CallClickEvent(engine::SceneObject& obj) {
  ScriptEventSink* sink = g_sink;
  if (sink == nullptr) return false;
  try {
    return sink->CallClickEvent(obj);
  } catch (const std::exception& e) {
    LogFailure("CallClickEvent", e.what());
  } catch (...) {
    LogFailure("CallClickEvent", "unknown error");
  }
  // Reached only after an exception. The answer is true because a sink reports a missing click
  // component by returning false, not by throwing.
  return true;
}

// Handing back the old pointer lets a temporary sink restore it later. Ownership stays with the
// caller.
ScriptEventSink* SetSink(ScriptEventSink* sink) { return std::exchange(g_sink, sink); }
ScriptEventSink* Sink() { return g_sink; }

std::string Describe(const ScriptEventArg& arg) { return std::visit(Describer{}, arg); }

}  // namespace ScriptEvents
