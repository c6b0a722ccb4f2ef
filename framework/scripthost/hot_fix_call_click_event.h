#pragma once
// Marks a scene object as clickable for the script: OnClick sends the object to
// "HotFix_Project.EventHandler" "CallClickEvent". Main thread.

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
};
