/*
 * Holds the audio table and finds its rows by name. Initialize has to run before a lookup can
 * succeed, and the reflection data at the end describes a row's fields to the engine.
 */
#include "framework/audio/audio_cfg.h"

#include "engine/core/reflection_builder.h"
#include "framework/core/game_logger.h"
#include "framework/resources/resource_path_builder.h"

void AudioCfg::Initialize() {
  // The new table is built before the old one is released, so a row pointer must not be kept
  // across a reload.
  m_audioCfg = std::make_unique<ConfigFile<AudioCfgItem>>(ResourcePathBuilder::BuildConfigPath(TABLE));
}

AudioCfgItem* AudioCfg::GetAudioCfg(std::string_view audioName) const {
  if (!m_audioCfg) return nullptr;
  AudioCfgItem* row = m_audioCfg->GetItem(audioName);
  if (row == nullptr) GameLogger::LogError("null == audioCfg, name: " + std::string(audioName));
  return row;
}

const engine::TypeInfo& Reflect(engine::TypeTag<AudioCfgItem>) {
  // Being static, the type is registered on the first call and later calls return the same object.
  static const engine::TypeInfo& type = engine::TypeBuilder<AudioCfgItem>("AudioCfgItem")
                                            .Field("id", &AudioCfgItem::id)
                                            .Field("name", &AudioCfgItem::name)
                                            .Field("volume", &AudioCfgItem::volume)
                                            .Field("channel", &AudioCfgItem::channel)
                                            .Register();
  return type;
}
