#pragma once
// Marks a scene object as clickable for the script: OnClick sends the object to
// "HotFix_Project.EventHandler" "CallClickEvent", resolved in the script generation current at
// each click (nothing happens while no script is loaded). Main thread.

#include "engine/core/component.h"
#include "engine/script/script_type.h"

class HotFixCallClickEvent : public engine::Behaviour {
 public:
  static constexpr const char* bindClass = "HotFix_Project.EventHandler";
  engine::script::ScriptType classType;
  engine::script::ManagedObject instance;
  engine::script::ScriptMethod onClick;

  void OnClick();

 protected:
  void Awake() override;

 private:
  bool Bind();
  int m_boundGeneration = 0;
};
