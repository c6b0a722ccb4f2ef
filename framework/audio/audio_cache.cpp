/*
 * Turns an audio name into a clip in two steps, name to row id through the audio table and id to
 * clip through the resource manager, and keeps the outcome in one map that both getters read.
 */
#include "framework/audio/audio_cache.h"

#include "framework/audio/audio_cfg.h"
#include "framework/resources/resource_manager.h"

std::shared_ptr<engine::AudioClip> AudioCache::GetAudioClip(std::string_view audioName) {
  std::string name(audioName);
  // A hit can hold null: a load that failed with the catalogue present is stored too, and is
  // answered here without another attempt.
  if (auto it = m_name2Clip.find(name); it != m_name2Clip.end()) return it->second;
  AudioCfgItem* row = m_cfg.GetAudioCfg(audioName);
  if (row == nullptr) return nullptr;
  ResourceManager& resources = ResourceManager::instance();
  std::shared_ptr<engine::AudioClip> clip = resources.Instantiate<engine::AudioClip>(row->id);
  // Before the catalogue is loaded every id is unknown; remembering that would mute the name
  // for good.
  if (clip || resources.m_resourceConfigFile) m_name2Clip.emplace(std::move(name), clip);
  return clip;
}

std::shared_ptr<engine::AudioClip> AudioCache::GetExistAudioClip(std::string_view audioName) const {
  auto it = m_name2Clip.find(std::string(audioName));
  return it == m_name2Clip.end() ? nullptr : it->second;
}
