#pragma once
// A particle system on a scene object. Headless it keeps what a player asked of it: how often
// it was started and whether it is playing. While it plays, every camera whose culling mask
// holds its object's layer draws its particles as plain quads: `maxParticles` of them, born
// evenly over one lifetime, flying out from the object along fixed directions and fading out
// with age. Their places depend only on the game time since Play, so a frame draws the same on
// every machine. Main thread only.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"

namespace engine::render {

class ParticleSystem : public Behaviour, public DrawSource {
 public:
  Color startColor = Color::White();
  float startSize = 0.1f;     // world units
  float startSpeed = 1;       // world units a second
  float startLifetime = 1;    // seconds
  int maxParticles = 8;       // 0..256
  bool loop = true;           // otherwise each particle lives once

  // Starts (or restarts) the emission at the current game time.
  void Play();
  void Stop() { m_playing = false; }
  bool isPlaying() const { return m_playing; }
  int playCount() const { return m_playCount; }

  void AppendQuads(const RenderPass& pass, DrawList& list) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int m_playCount = 0;
  bool m_playing = false;
  float m_playTime = 0;
};

const TypeInfo& Reflect(TypeTag<ParticleSystem>);

}  // namespace engine::render
