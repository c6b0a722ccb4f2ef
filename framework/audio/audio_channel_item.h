#pragma once
// One audio channel: a behaviour on its own scene object with an AudioSource beside it, a base
// volume the fades step, and the factor of its kind last applied. The source's volume is
// always base volume × factor, updated at once whenever either changes. Main thread only.

#include <memory>

#include "engine/assets/asset.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class AudioChannelItem : public engine::Behaviour {
 public:
  enum class AudioType { Sound = 0, Music = 1 };

  static constexpr int FADE_STEPS = 50;
  static constexpr float FADE_STEP = 0.02f;
  static constexpr float FADE_WAIT_SECONDS = 0.01f;

  // From the start. A fade-in starts from 0; without one the base volume is 1. Either way a
  // running fade-out is cancelled.
  void Play(std::shared_ptr<engine::AudioClip> clip, bool loop, bool fadeIn);
  // At once, or after a fade-out from 1.0 (then the base volume returns to 1).
  void Stop(bool fadeOut);
  void Pause(bool fadeOut);
  bool IsPlaying() const;
  // Remembers the factor and applies base volume × factor to the source.
  void UpdateVolume(float factor);

  float baseVolume() const { return m_baseVolume; }
  void SetBaseVolume(float volume);
  const std::shared_ptr<engine::AudioClip>& curClip() const { return m_curClip; }
  AudioType audioType() const { return m_audioType; }
  void SetAudioType(AudioType type) { m_audioType = type; }
  bool IsFading() const { return static_cast<bool>(m_fadeItr); }

  // Null once the source is destroyed on its own.
  engine::Ref<engine::AudioSource> m_source;
  float m_baseVolume = 1.0f;
  engine::RoutineHandle m_fadeItr;

 protected:
  void Awake() override;
  // Disabling stops the fade routine: the fade takes its end state then.
  void OnDisable() override;

 private:
  enum class FadeKind { None, In, Out };
  enum class FadeEnd { Stop, Pause };

  void CancelFade();
  void StartFadeOut(FadeEnd end);
  // Stops or pauses the source as m_fadeEnd says, and brings the base volume back to 1.
  void EndFadeOut();
  engine::Routine FadeIn();
  engine::Routine FadeOut();

  std::shared_ptr<engine::AudioClip> m_curClip;
  AudioType m_audioType = AudioType::Sound;
  float m_factor = 1.0f;
  FadeKind m_fadeKind = FadeKind::None;
  FadeEnd m_fadeEnd = FadeEnd::Stop;
};
