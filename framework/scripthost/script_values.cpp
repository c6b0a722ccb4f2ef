/*
 * Carries values and failures between engine code and the managed script. Calls into the script
 * end in a CallResult, which ValueOrThrow turns into a plain value or a C++ exception, so callers
 * need no error checks of their own. Binding a class builds on that: it needs the host's domain
 * and a loaded script, finds the type, then constructs an instance. The generation-aware form
 * repeats this when the script has been reloaded.
 */
#include "framework/scripthost/script_values.h"

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include <stdexcept>
#include <string_view>

#include "framework/scripthost/script_host_domain.h"
#include "framework/scripthost/script_objects.h"

using engine::script::Value;

Value ToScriptSceneObject(engine::SceneObject* obj) {
  if (obj == nullptr) return std::monostate{};
  engine::script::Domain* domain = ScriptHostDomain();
  if (domain == nullptr) throw std::logic_error("no script domain for scene object '" + obj->Name() + "'");
  const Value args[] = {ScriptObjects::Register(obj)};
  return ValueOrThrow(domain->InvokeStatic("Ondrel.Engine.SceneObject", "Wrap", args));
}

Value ValueOrThrow(const engine::script::CallResult& result) {
  if (!result) throw std::runtime_error(result.Error()->Text());
  return result.GetValue();
}

void BindScriptClass(const char* fullName, engine::script::ScriptType& classType,
                     engine::script::ManagedObject& instance) {
  engine::script::Domain* domain = ScriptHostDomain();
  if (domain == nullptr || !ScriptHostHasScript()) {
    throw std::logic_error(std::string(fullName) + " requested before the script was loaded");
  }
  auto type = domain->FindType(fullName);
  if (!type) throw std::runtime_error(type.Error());
  classType = *type;
  instance = std::get<engine::script::ManagedObject>(ValueOrThrow(classType.New()));
}

bool BindScriptClassOfCurrentGeneration(const char* fullName, engine::script::ScriptType& classType,
                                        engine::script::ManagedObject& instance, int& boundGeneration) {
  if (ScriptHostDomain() == nullptr || !ScriptHostHasScript()) return false;
  int generation = ScriptHostGeneration();
  // An empty classType forces a bind even when the numbers match.
  if (generation == boundGeneration && classType) return true;
  BindScriptClass(fullName, classType, instance);
  // Recorded after the bind, so if binding a new generation throws, the next call tries again.
  boundGeneration = generation;
  return true;
}

bool IsScriptClass(const engine::script::ScriptType& type) {
  if (!type) return false;
  // A class leads to its image and the image to its assembly, whose simple name carries no
  // version.
  MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(type.Raw()));
  if (assembly == nullptr) return false;
  const char* name = mono_assembly_name_get_name(mono_assembly_get_name(assembly));
  return name != nullptr && std::string_view(name) == "HotFix_Project";
}
