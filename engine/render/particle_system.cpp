/*
 * Draws particles as a pure function of the time since Play, storing no state for each one.
 * Enabling the component registers it as a draw source and disabling it removes it. AppendQuads
 * then works out every particle's birth, age and place anew for the camera of the pass and adds a
 * quad for each living one. Play records the start time that all of this is measured from.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list.h"
#include "engine/render/rasterizer.h"

namespace engine::render {

namespace {

// Fixed unit directions instead of sin/cos, whose last bits differ between C libraries.
constexpr float DIAGONAL = 0.70710677f;
// Counter-clockwise from the right in steps of 45 degrees; particle i uses entry i % 8.
constexpr std::array<Vector2, 8> DIRECTIONS{{{1, 0}, {DIAGONAL, DIAGONAL}, {0, 1}, {-DIAGONAL, DIAGONAL},
                                             {-1, 0}, {-DIAGONAL, -DIAGONAL}, {0, -1}, {DIAGONAL, -DIAGONAL}}};
constexpr int MAX_PARTICLES = 256;

}  // namespace

// Restarting moves the start time, so the particles in flight vanish and the first is born again.
// Only Stop clears m_playing, so it stays true after a single burst has faded.
void ParticleSystem::Play() {
  ++m_playCount;
  m_playing = true;
  m_playTime = Time::time();
}

void ParticleSystem::AppendQuads(const RenderPass& pass, DrawList& list) {
  // A positive lifetime is needed below, where it divides the age and is the modulus of fmod.
  if (!m_playing || pass.camera == nullptr || startLifetime <= 0) return;
  const SceneObject* object = GetSceneObject();
  // The & 31 keeps the shift within the 32 bits of the mask.
  if ((pass.cullingMask & (1u << static_cast<unsigned>(object->Layer() & 31))) == 0) return;
  const float elapsed = Time::time() - m_playTime;
  const Vector3 origin = GetTransform()->Position();
  const Vector3 scale = GetTransform()->LocalScale();
  const float half = startSize / 2;
  // With a count of 0 the loop does not run, so the division by count inside it is never by zero.
  const int count = std::clamp(maxParticles, 0, MAX_PARTICLES);
  for (int i = 0; i < count; ++i) {
    // With 16 particles and a lifetime of 1 s, particle 4 is born at 0.25 s.
    const float born = startLifetime * static_cast<float>(i) / static_cast<float>(count);
    float age = elapsed - born;
    if (age < 0) continue;
    // Looping wraps the age, so a particle is reborn as soon as it dies: an age of 1.5 s in a
    // lifetime of 1 s draws as 0.5 s.
    if (loop) age = std::fmod(age, startLifetime);
    else if (age >= startLifetime) continue;
    // Each further ring of eight flies half as fast again as the one before.
    const Vector2 direction = DIRECTIONS[static_cast<size_t>(i) % DIRECTIONS.size()];
    // i / 8 is an integer division: particles 0 to 7 get factor 1, 8 to 15 get 1.5 and 16 to 23
    // get 2.
    const float distance = startSpeed * age * (1 + 0.5f * static_cast<float>(i / 8));
    const Vector3 centre{origin.x + direction.x * distance * scale.x, origin.y + direction.y * distance * scale.y, origin.z};
    // Only two opposite corners are projected, and the quad is the upright screen rect between
    // them.
    const Vector3 low = pass.camera->WorldToScreenPoint({centre.x - half * scale.x, centre.y - half * scale.y, centre.z});
    const Vector3 high = pass.camera->WorldToScreenPoint({centre.x + half * scale.x, centre.y + half * scale.y, centre.z});
    Color tint = startColor;
    // Alpha falls in a straight line from its full value at birth to zero at the end of life.
    tint.a *= 1 - age / startLifetime;
    list.AddRect(low.x, low.y, high.x, high.y, ToColor32(tint)).objectId = object->InstanceId();
  }
}

void ParticleSystem::OnEnable() { RegisterDrawSource(this); }
// Has to mirror OnEnable, which hands out a plain pointer to this object.
void ParticleSystem::OnDisable() { UnregisterDrawSource(this); }

// The static local makes registration run once, on the first call. The play state is not among the
// fields, only the public settings.
const TypeInfo& Reflect(TypeTag<ParticleSystem>) {
  static const TypeInfo& type = TypeBuilder<ParticleSystem>("engine.ParticleSystem")
                                    .Base<Behaviour>()
                                    .Field("startColor", &ParticleSystem::startColor)
                                    .Field("startSize", &ParticleSystem::startSize)
                                    .Field("startSpeed", &ParticleSystem::startSpeed)
                                    .Field("startLifetime", &ParticleSystem::startLifetime)
                                    .Field("maxParticles", &ParticleSystem::maxParticles)
                                    .Field("loop", &ParticleSystem::loop)
                                    .Register();
  return type;
}

}  // namespace engine::render
