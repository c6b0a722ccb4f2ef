#pragma once
// Records the script events framework code sends, in place of the script runtime, for as long
// as it lives. Each call is kept as text, "CallSetCameraEvent(1, (25, 0), 1)", and as values.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/core/script_events.h"

class ScriptEventRecorder : public ScriptEventSink {
 public:
  struct Call {
    std::string eventName;
    std::vector<ScriptEventArg> args;
  };

  ScriptEventRecorder() : m_previous(ScriptEvents::SetSink(this)) {}
  ~ScriptEventRecorder() override { ScriptEvents::SetSink(m_previous); }
  ScriptEventRecorder(const ScriptEventRecorder&) = delete;
  ScriptEventRecorder& operator=(const ScriptEventRecorder&) = delete;

  std::vector<Call> calls;
  // Objects that carry a click component as far as this recorder is concerned.
  std::set<const engine::SceneObject*> clickable;
  // Events the handler lacks, as "OnEndDrag/3" (HasEvent is false for them).
  std::set<std::string> missing;
  // Runs after each call is recorded (to destroy objects or throw inside a call).
  std::function<void(const Call&)> onCall;

  void CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args) override {
    Record({std::string(eventName), {args.begin(), args.end()}});
  }
  bool CallClickEvent(engine::SceneObject& obj) override {
    if (!clickable.contains(&obj)) return false;
    Record({"CallClickEvent", {engine::Ref<engine::SceneObject>(&obj)}});
    return true;
  }

  bool HasEvent(std::string_view eventName, size_t argCount) override {
    return !missing.contains(std::string(eventName) + "/" + std::to_string(argCount));
  }

  static std::string Text(const Call& call) {
    std::string text = call.eventName + "(";
    for (size_t i = 0; i < call.args.size(); ++i) text += (i ? ", " : "") + ScriptEvents::Describe(call.args[i]);
    return text + ")";
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Call& call : calls) texts.push_back(Text(call));
    return texts;
  }

 private:
  void Record(Call call) {
    calls.push_back(std::move(call));
    if (onCall) onCall(calls.back());
  }

  ScriptEventSink* m_previous;
};
