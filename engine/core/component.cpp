/*
 * Implements the parts of components that need the engine's World: enabling, routines and phase
 * dispatch are forwarded to it with the behaviour itself as the key. The four base phase hooks run
 * only when a type does not override them, and each then asks World to drop that behaviour from
 * the phase.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/world.h"

namespace engine {

// Null until the component has been attached to an object.
Transform* Component::GetTransform() const { return m_sceneObject ? m_sceneObject->GetTransform() : nullptr; }

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it is released with free; if demangling
  // fails, the mangled name is returned.
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void Behaviour::SetEnabled(bool enabled) { detail::World::Get().SetEnabled(*this, enabled); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  return detail::World::Get().Routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { detail::World::Get().Routines().Stop(*this, handle); }
void Behaviour::StopAllRoutines() { detail::World::Get().Routines().StopAll(*this); }
bool Behaviour::IsRoutineRunning(RoutineHandle handle) const {
  return detail::World::Get().Routines().IsRunning(*this, handle);
}

void Behaviour::Update() { detail::World::DropPhase(*this, detail::PHASE_UPDATE); }
void Behaviour::LateUpdate() { detail::World::DropPhase(*this, detail::PHASE_LATE_UPDATE); }
void Behaviour::FixedUpdate() { detail::World::DropPhase(*this, detail::PHASE_FIXED_UPDATE); }
void Behaviour::OnGUI() { detail::World::DropPhase(*this, detail::PHASE_GUI); }

}  // namespace engine
