#pragma once
// AudioSource: plays one clip into the mixer (audio_mixer.h). The playing flag changes at
// once; the samples follow in the block the mixer renders at the end of the frame. Main thread
// only. The source shares its clip, so a clip stays alive while any source holds it.

#include <cstdint>
#include <memory>

#include "engine/assets/asset.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
  // A new clip stops playback and rewinds.
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool loop() const { return m_loop; }
  void SetLoop(bool loop) { m_loop = loop; }
  float volume() const { return m_volume; }
  // Clamped to [0, 1]; NaN reads as 0.
  void SetVolume(float volume);

  // From the first sample; does nothing without a clip, and warns on a disabled source.
  void Play();
  // Rewinds.
  void Stop();
  // Keeps the position for UnPause.
  void Pause();
  void UnPause();
  bool isPlaying() const { return m_playing; }
  bool isPaused() const { return m_paused; }
  // Position in the clip's sample frames.
  int64_t timeSamples() const { return static_cast<int64_t>(m_position >> 32); }

 protected:
  void OnDisable() override;

 private:
  friend class AudioMixer;

  std::shared_ptr<AudioClip> m_clip;
  uint64_t m_position = 0;  // 32.32 fixed point in clip frames: resampling without drift
  float m_volume = 1.0f;
  bool m_loop = false;
  bool m_playing = false;
  bool m_paused = false;
};

}  // namespace engine
