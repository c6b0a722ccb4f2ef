#pragma once
// Audio clips by audio name, loaded through the resource catalogue on first use and kept for
// the process. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/asset.h"

class AudioCfg;

class AudioCache {
 public:
  // `cfg` resolves names to ids and must outlive the cache.
  explicit AudioCache(const AudioCfg& cfg) : m_cfg(cfg) {}

  // The cached clip, or loaded by the row's id. Null when the name has no row (nothing is
  // remembered) or the clip cannot be loaded: once the catalogue is loaded such a name stays
  // silent for the process; before that the next call tries again.
  std::shared_ptr<engine::AudioClip> GetAudioClip(std::string_view audioName);
  // The cached clip or null; never loads.
  std::shared_ptr<engine::AudioClip> GetExistAudioClip(std::string_view audioName) const;

  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> m_name2Clip;

 private:
  const AudioCfg& m_cfg;
};
