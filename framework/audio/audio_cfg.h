#pragma once
// The audio table "audioConfig": audio names (extension included) to catalogue ids and music
// channels. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/reflection.h"
#include "framework/resources/config_file.h"
#include "framework/resources/config_item.h"

class AudioCfgItem : public ConfigItem {
 public:
  int32_t id = 0;       // resource id in the catalogue
  std::string name;     // the key, "bg.wav"
  float volume = 0;     // carried, not applied
  int32_t channel = 0;  // music channel: -1 any idle one, 0-3 that one

  std::string GetKey() const override { return name; }
};

const engine::TypeInfo& Reflect(engine::TypeTag<AudioCfgItem>);

class AudioCfg {
 public:
  static constexpr std::string_view TABLE = "audioConfig";

  // Loads (or reloads) the table.
  void Initialize();
  // Null without a log before Initialize; otherwise the row, or null after
  // "null == audioCfg, name: " + audioName.
  AudioCfgItem* GetAudioCfg(std::string_view audioName) const;

  // Null until Initialize.
  std::unique_ptr<ConfigFile<AudioCfgItem>> m_audioCfg;
};
