/*
 * Plays one clip at a time on an audio source and moves its volume through fade routines. Play,
 * Stop and Pause either act at once or start a routine, which sets the base volume step by step.
 * m_fadeItr and m_fadeKind describe the running fade, so that a later call or a disable can cut it
 * and still reach a proper end state.
 */
#include "framework/audio/audio_channel_item.h"

#include "engine/core/scene_object.h"

void AudioChannelItem::Awake() {
  m_source = GetSceneObject()->AddComponent<engine::AudioSource>();
  SetBaseVolume(1.0f);
}

void AudioChannelItem::OnDisable() {
  // Read before the fields are cleared, since it decides the end state: a cut fade-in jumps to
  // full volume, a cut fade-out stops or pauses.
  const FadeKind cut = m_fadeKind;
  m_fadeItr = {};
  m_fadeKind = FadeKind::None;
  if (cut == FadeKind::In) SetBaseVolume(1.0f);
  if (cut == FadeKind::Out) EndFadeOut();
}

void AudioChannelItem::SetBaseVolume(float volume) {
  m_baseVolume = volume;
  if (m_source) m_source->SetVolume(m_baseVolume * m_factor);
}

void AudioChannelItem::UpdateVolume(float factor) {
  m_factor = factor;
  if (m_source) m_source->SetVolume(m_baseVolume * m_factor);
}

bool AudioChannelItem::IsPlaying() const { return m_source && m_source->isPlaying(); }

void AudioChannelItem::Play(std::shared_ptr<engine::AudioClip> clip, bool loop, bool fadeIn) {
  if (!m_source) return;
  m_source->SetClip(clip);
  m_curClip = std::move(clip);
  m_source->SetLoop(loop);
  m_source->Play();
  // A fade-out left running would keep lowering the new clip's volume and finally stop or pause
  // it.
  if (m_fadeKind == FadeKind::Out) CancelFade();
  if (!fadeIn) {
    SetBaseVolume(1.0f);
    return;
  }
  SetBaseVolume(0.0f);
  // An earlier fade-in may still be running, and two routines would then write the base volume in
  // turn.
  CancelFade();
  if (!IsActiveAndEnabled()) {  // no routine can run here: end where the fade would have
    SetBaseVolume(1.0f);
    return;
  }
  m_fadeKind = FadeKind::In;
  m_fadeItr = StartRoutine(FadeIn());
}

void AudioChannelItem::Stop(bool fadeOut) {
  if (fadeOut) return StartFadeOut(FadeEnd::Stop);
  if (m_source) m_source->Stop();
}

void AudioChannelItem::Pause(bool fadeOut) {
  if (fadeOut) return StartFadeOut(FadeEnd::Pause);
  if (m_source) m_source->Pause();
}

void AudioChannelItem::StartFadeOut(FadeEnd end) {
  CancelFade();
  m_fadeEnd = end;
  // An inactive channel cannot run the routine, so it takes the end state immediately.
  if (!IsActiveAndEnabled()) return EndFadeOut();
  m_fadeKind = FadeKind::Out;
  m_fadeItr = StartRoutine(FadeOut());
}

void AudioChannelItem::CancelFade() {
  if (m_fadeItr) StopRoutine(m_fadeItr);
  m_fadeItr = {};
  m_fadeKind = FadeKind::None;
}

void AudioChannelItem::EndFadeOut() {
  if (m_source) {
    if (m_fadeEnd == FadeEnd::Stop) m_source->Stop();
    else m_source->Pause();
  }
  // The next Play starts audible even without a fade-in.
  SetBaseVolume(1.0f);
}

// Each step's volume is computed from its index, never accumulated, so the last is exactly 1.
// The waits are unscaled: a paused game (time scale 0) still fades.
engine::Routine AudioChannelItem::FadeIn() {
  // Indices 0 to 50 give 51 steps, each followed by a wait. At 60 frames a second a frame outlasts
  // the 0.01 s wait, so the fade advances one step per frame and takes about 0.85 s.
  for (int i = 0; i <= FADE_STEPS; ++i) {
    SetBaseVolume(static_cast<float>(i) * FADE_STEP);
    co_await engine::WaitForSecondsRealtime{FADE_WAIT_SECONDS};
  }
  m_fadeItr = {};
  m_fadeKind = FadeKind::None;
}

engine::Routine AudioChannelItem::FadeOut() {
  for (int i = FADE_STEPS; i >= 0; --i) {
    SetBaseVolume(static_cast<float>(i) * FADE_STEP);
    co_await engine::WaitForSecondsRealtime{FADE_WAIT_SECONDS};
  }
  // Cleared directly rather than through CancelFade, which would stop the very routine that is
  // executing this line.
  m_fadeItr = {};
  m_fadeKind = FadeKind::None;
  EndFadeOut();
}
