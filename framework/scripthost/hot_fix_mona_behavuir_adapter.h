#pragma once
// Gives a scene object a script behaviour: an instance of the script class bindClass, whose
// "Awake" runs at creation and "Start", "Update", "FixedUpdate" and "OnDestory" (sic) at the
// engine's matching moments. A method the class lacks is skipped. Set bindClass before the
// creation hook runs (inside a DeferHooks scope, or from an object template). Main thread.

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/script/script_type.h"

class HotFixMonaBehavuirAdapter : public engine::Behaviour {
 public:
  std::string bindClass;
  engine::script::ScriptType classType;
  engine::script::ManagedObject instance;
  engine::script::ScriptMethod updata_method;
  engine::script::ScriptMethod fixedUpdata_method;
  engine::script::ScriptMethod start_method;
  engine::script::ScriptMethod onDestory_method;

  // Destroys this component's scene object.
  void Destoy();

 protected:
  // Errors (no such class, no script loaded, a throwing constructor or Awake) leave the
  // component without an instance and propagate; its later hooks then raise errors too.
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void CallOnInstance(const engine::script::ScriptMethod& method);
};

// Templates carry bindClass.
const engine::TypeInfo& Reflect(engine::TypeTag<HotFixMonaBehavuirAdapter>);
