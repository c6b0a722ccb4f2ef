#pragma once
// Sends named events, with arguments, to the script's "HotFix_Project.EventHandler" static
// methods (looked up by name and argument count; a missing one does nothing). The class is
// resolved in the script generation current at each call, so events reach a reloaded script,
// and an instance made before the first load works once a script is there (before, calls do
// nothing). A script exception propagates as std::runtime_error with the script's stack.
// Main thread.

#include <span>
#include <string>
#include <string_view>

#include "engine/script/script_type.h"
#include "framework/core/scene_singleton.h"

class HotFixCallEvent : public SceneSingleton<HotFixCallEvent> {
 public:
  static constexpr const char* bindClass = "HotFix_Project.EventHandler";
  engine::script::ScriptType classType;
  // Made with each binding; the events are static and do not use it.
  engine::script::ManagedObject instance;
  // The method last looked up.
  engine::script::ScriptMethod onClick;

  void CallEvent(std::string_view eventName, std::span<const engine::script::Value> p);
  // Whether the current script's handler class has the static method eventName with argCount
  // parameters; false before a script is loaded.
  bool HasEvent(std::string_view eventName, size_t argCount);

 protected:
  void Awake() override;

 private:
  int m_boundGeneration = 0;
};
