#pragma once
// A particle system on a scene object. Headless it keeps what a player asked of it: how often
// it was started and whether it is playing. Main thread only.

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine::render {

class ParticleSystem : public Behaviour {
 public:
  // Starts (or restarts) the emission.
  void Play() {
    ++m_playCount;
    m_playing = true;
  }
  void Stop() { m_playing = false; }
  bool isPlaying() const { return m_playing; }
  int playCount() const { return m_playCount; }

 private:
  int m_playCount = 0;
  bool m_playing = false;
};

const TypeInfo& Reflect(TypeTag<ParticleSystem>);

}  // namespace engine::render
