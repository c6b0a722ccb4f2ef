#include "engine/render/particle_system.h"

#include "engine/core/reflection_builder.h"

namespace engine::render {

const TypeInfo& Reflect(TypeTag<ParticleSystem>) {
  static const TypeInfo& type = TypeBuilder<ParticleSystem>("engine.ParticleSystem").Base<Behaviour>().Register();
  return type;
}

}  // namespace engine::render
