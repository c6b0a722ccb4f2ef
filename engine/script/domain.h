#pragma once
// A script domain: the unit in which one generation of script assemblies is loaded and run.
// Destroying it unloads the domain with its assemblies; handles into it then read as null.
// A new generation goes into a new domain, so replacing a script never restarts the process.
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/outcome.h"
#include "engine/script/script_type.h"
#include "engine/script/value.h"

typedef struct _MonoDomain MonoDomain;
typedef struct _MonoImage MonoImage;

namespace engine::script {

class Domain {
 public:
  // A new domain named friendlyName; the runtime must be started.
  [[nodiscard]] static Outcome<std::unique_ptr<Domain>> Create(const std::string& friendlyName);
  ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  // Loads an assembly from bytes, with .mdb symbols when given (empty span: none). Both are
  // copied. imageName must be unique in the process across generations: the runtime caches
  // images by name. Assemblies loaded here resolve each other's references, so load a
  // dependency before the assembly that uses it. Every reference is resolved now, not when
  // code first needs it: one that cannot be is a failure naming it, and the assembly is not
  // loaded.
  [[nodiscard]] Status LoadAssembly(std::span<const uint8_t> bytes, std::span<const uint8_t> symbols,
                                    const std::string& imageName);

  // A class of an assembly loaded here, by full name ("Ns.Outer/Inner" for nested classes).
  [[nodiscard]] Outcome<ScriptType> FindType(std::string_view fullName) const;

  // Runs type's static method name with args; MissingMember when either does not exist.
  CallResult InvokeStatic(std::string_view typeName, std::string_view methodName,
                          std::span<const Value> args = {}) const;

  // A managed string in this domain, held through a handle.
  ManagedObject NewString(std::string_view utf8) const;

  MonoDomain* Raw() const { return m_domain; }
  std::shared_ptr<const DomainLife> Life() const { return m_life; }
  // Makes this domain current on the calling thread (cheap when it already is).
  void Enter() const;

 private:
  Domain(MonoDomain* domain);

  MonoDomain* m_domain;
  std::shared_ptr<DomainLife> m_life;
  std::vector<MonoImage*> m_images;
};

}  // namespace engine::script
