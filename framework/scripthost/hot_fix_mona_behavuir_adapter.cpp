/*
 * Runs a script class as the behaviour of a scene object. Awake finds bindClass in the script
 * domain, creates one instance of it and looks up its hook methods once. The later engine hooks
 * pass those stored method handles to CallOnInstance, so Awake has to get as far as creating the
 * instance before any of them can work.
 */
#include "framework/scripthost/hot_fix_mona_behavuir_adapter.h"

#include <stdexcept>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "framework/scripthost/script_host_domain.h"
#include "framework/scripthost/script_values.h"

void HotFixMonaBehavuirAdapter::Awake() {
  engine::script::Domain* domain = ScriptHostDomain();
  if (domain == nullptr || !ScriptHostHasScript()) {
    throw std::logic_error("script class '" + bindClass + "' requested before the script was loaded");
  }
  // This throws on every path, so the code after each check may use the value that was checked.
  // The log line names the class and the exception carries the reason.
  auto refuse = [&](const std::string& reason) {
    engine::Log::Error("Load Class Failed " + bindClass);
    throw std::runtime_error(reason);
  };
  // A missing, abstract or interface class, or one that is not the script's, is refused.
  auto type = domain->FindType(bindClass);
  if (!type) refuse(type.Error());
  if (!IsScriptClass(*type)) refuse("'" + bindClass + "' is not a class of the game script");
  classType = *type;
  engine::script::CallResult created = classType.New();
  if (!created) refuse(created.Error()->Text());
  instance = std::get<engine::script::ManagedObject>(created.GetValue());
  engine::script::ScriptMethod awake = classType.FindMethod("Awake", 0);
  updata_method = classType.FindMethod("Update", 0);
  fixedUpdata_method = classType.FindMethod("FixedUpdate", 0);
  start_method = classType.FindMethod("Start", 0);
  onDestory_method = classType.FindMethod("OnDestory", 0);
  // The script's own Awake runs after the other handles are stored, so it meets a fully prepared
  // component.
  CallOnInstance(awake);
}

void HotFixMonaBehavuirAdapter::Start() { CallOnInstance(start_method); }
void HotFixMonaBehavuirAdapter::Update() { CallOnInstance(updata_method); }
void HotFixMonaBehavuirAdapter::FixedUpdate() { CallOnInstance(fixedUpdata_method); }
void HotFixMonaBehavuirAdapter::OnDestroy() { CallOnInstance(onDestory_method); }

void HotFixMonaBehavuirAdapter::Destoy() { engine::Destroy(GetSceneObject()); }

// A missing instance is an error, but a missing method is normal: a class without Update simply
// returns here each frame. A failed script call leaves through ValueOrThrow as a C++ exception.
void HotFixMonaBehavuirAdapter::CallOnInstance(const engine::script::ScriptMethod& method) {
  if (!instance) throw std::logic_error("no script instance of '" + bindClass + "'");
  if (!method) return;
  ValueOrThrow(method.Invoke(instance, {}));
}

const engine::TypeInfo& Reflect(engine::TypeTag<HotFixMonaBehavuirAdapter>) {
  // As a function-local static, the type is registered once, on the first call.
  static const engine::TypeInfo& type = engine::TypeBuilder<HotFixMonaBehavuirAdapter>("HotFixMonaBehavuirAdapter")
                                            .Base<engine::Behaviour>()
                                            .Field("bindClass", &HotFixMonaBehavuirAdapter::bindClass)
                                            .Register();
  return type;
}
