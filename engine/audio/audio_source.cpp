/*
 * Keeps the play, pause and position state of one source, which the mixer reads and advances while
 * rendering. A source is registered from construction to destruction, playing or not. Playing and
 * paused are never both set.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {

AudioSource::AudioSource() { AudioMixer::Instance().Register(this); }

AudioSource::~AudioSource() { AudioMixer::Instance().Unregister(this); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // The position counts frames of the old clip, so it is reset before the swap.
  Stop();
  m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  m_volume = std::isnan(volume) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, volume));
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source", GetSceneObject()->Path());
    return;
  }
  m_position = 0;
  m_paused = false;
  // A missing or empty clip leaves the source stopped.
  m_playing = m_clip && m_clip->samples() > 0;
}

void AudioSource::Stop() {
  m_playing = false;
  m_paused = false;
  m_position = 0;
}

void AudioSource::Pause() {
  if (!m_playing) return;
  m_playing = false;
  m_paused = true;
}

void AudioSource::UnPause() {
  if (!m_paused) return;
  m_paused = false;
  m_playing = true;
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
