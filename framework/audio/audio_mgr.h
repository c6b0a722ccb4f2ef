#pragma once
// The audio service: plays sounds and music by audio name on the channel pool, with one
// stored volume factor for sounds and one for music. The game script calls Init once before
// playing (and the resource catalogue must be loaded for clips to be found). Main thread only.

#include <memory>
#include <string_view>

#include "framework/audio/audio_cache.h"
#include "framework/audio/audio_cfg.h"
#include "framework/audio/audio_channels.h"

namespace engine {
class SettingsStore;
}

class AudioMgr {
 public:
  static constexpr std::string_view SOUND_VOLUME_FACTOR = "SOUND_VOLUME_FACTOR";
  static constexpr std::string_view MUSIC_VOLUME_FACTOR = "MUSIC_VOLUME_FACTOR";

  // Created on first use on the shared settings store, never destroyed.
  static AudioMgr& instance();
  // `settings` holds the factors and must outlive the manager.
  explicit AudioMgr(engine::SettingsStore& settings);

  // Loads the table, builds (or keeps) the channel pool, reads both factors (default 1.0),
  // applies and stores them. A second call reloads the table and the factors.
  void Init();

  void PlaySound(std::string_view audioName) { PlaySoundEx(audioName, false, false); }
  void PlaySoundEx(std::string_view audioName, bool loop, bool fadeIn);
  // On the music channel the row's `channel` names.
  void PlayMusic(std::string_view audioName, bool loop, bool fadeIn, bool pauseOther);
  // Only clips already loaded; never loads one.
  void StopSound(std::string_view audioName);
  void PauseSound(std::string_view audioName);
  void StopAll();
  AudioCfgItem* GetCfgItem(std::string_view audioName) const { return m_cfg.GetAudioCfg(audioName); }
  // Sets, applies and stores the factor (no range limit).
  void UpdateSoundVolume(float factor);
  void UpdateMusicVolume(float factor);

  AudioCfg m_cfg;
  AudioChannels m_channalMgr;
  AudioCache m_cache{m_cfg};
  float m_soundVolumeFactor = 1.0f;
  float m_musicVolumeFactor = 1.0f;

 private:
  engine::SettingsStore& m_settings;
};
