/*
 * Turns audio names into clips and hands them to the channel pool. Playing goes through the
 * loading cache, while stopping and pausing ask only for clips it already holds. Volume factors
 * pass to the pool and straight on to the settings store.
 */
#include "framework/audio/audio_mgr.h"

#include "engine/settings/settings_store.h"

AudioMgr& AudioMgr::instance() {
  static AudioMgr* mgr = new AudioMgr(engine::SettingsStore::Shared());
  return *mgr;
}

AudioMgr::AudioMgr(engine::SettingsStore& settings) : m_settings(settings) {}

void AudioMgr::Init() {
  m_cfg.Initialize();
  // The pool must exist before the two updates below, which push the factors into its channels.
  m_channalMgr.Initialize();
  m_soundVolumeFactor = m_settings.GetFloat(SOUND_VOLUME_FACTOR, 1.0f);
  m_musicVolumeFactor = m_settings.GetFloat(MUSIC_VOLUME_FACTOR, 1.0f);
  // Also writes the value back, so a first start stores the default 1.0.
  UpdateSoundVolume(m_soundVolumeFactor);
  UpdateMusicVolume(m_musicVolumeFactor);
}

void AudioMgr::PlaySoundEx(std::string_view audioName, bool loop, bool fadeIn) {
  // An unknown name or a failed load gives no clip, and the call ends quietly here.
  if (auto clip = m_cache.GetAudioClip(audioName)) m_channalMgr.PlaySound(std::move(clip), loop, fadeIn);
}

void AudioMgr::PlayMusic(std::string_view audioName, bool loop, bool fadeIn, bool pauseOther) {
  // The row comes first because it names the channel; an unknown name never reaches the cache.
  AudioCfgItem* row = m_cfg.GetAudioCfg(audioName);
  if (row == nullptr) return;
  auto clip = m_cache.GetAudioClip(audioName);
  if (!clip) return;
  m_channalMgr.PlayMusic(std::move(clip), loop, fadeIn, row->channel, pauseOther);
}

void AudioMgr::StopSound(std::string_view audioName) {
  if (auto clip = m_cache.GetExistAudioClip(audioName)) m_channalMgr.StopSound(clip);
}

void AudioMgr::PauseSound(std::string_view audioName) {
  if (auto clip = m_cache.GetExistAudioClip(audioName)) m_channalMgr.PauseSound(clip);
}

void AudioMgr::StopAll() { m_channalMgr.StopAll(); }

void AudioMgr::UpdateSoundVolume(float factor) {
  m_soundVolumeFactor = factor;
  m_channalMgr.UpdateSoundVolume(factor);
  m_settings.SetFloat(SOUND_VOLUME_FACTOR, factor);
}

void AudioMgr::UpdateMusicVolume(float factor) {
  m_musicVolumeFactor = factor;
  m_channalMgr.UpdateMusicVolume(factor);
  m_settings.SetFloat(MUSIC_VOLUME_FACTOR, factor);
}
