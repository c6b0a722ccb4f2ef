#pragma once
// The script host's sink for ScriptEvents: events go to `HotFixCallEvent`, clicks to the
// object's `HotFixCallClickEvent`. `HotFixMgr` installs it while it lives. Main thread.

#include "framework/core/script_events.h"

class ScriptEventForwarder : public ScriptEventSink {
 public:
  static ScriptEventForwarder& Shared();

  void CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args) override;
  bool CallClickEvent(engine::SceneObject& obj) override;
  bool HasEvent(std::string_view eventName, size_t argCount) override;
};
