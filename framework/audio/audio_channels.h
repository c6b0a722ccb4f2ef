#pragma once
// The channel pool: eight sound and four music channels, each a scene object under one root
// "AudioChannelRoot" that survives scene changes. Channels are held by Ref, so a destroyed one
// reads as absent instead of dangling. Main thread only.

#include <memory>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "framework/audio/audio_channel_item.h"

class AudioChannels {
 public:
  static constexpr int SOUND_CHANNEL_CNT = 8;
  static constexpr int MUSIC_CHANNEL_CNT = 4;

  // Builds the pool; a live pool is kept, a damaged one (root or any channel destroyed) is
  // replaced by a new one.
  void Initialize();

  // On the lowest idle sound channel; dropped without a log when all eight play.
  void PlaySound(std::shared_ptr<engine::AudioClip> clip, bool loop, bool fadeIn);
  // channelId -1: the lowest idle music channel; 0-3: that one, even if it plays. Another
  // value is logged and changes nothing. With pauseOther the other music channels stop first.
  void PlayMusic(std::shared_ptr<engine::AudioClip> clip, bool loop, bool fadeIn, int channelId, bool pauseOther);
  // The sound channels playing `clip`; music channels are not touched.
  void StopSound(const std::shared_ptr<engine::AudioClip>& clip);
  void PauseSound(const std::shared_ptr<engine::AudioClip>& clip);
  void StopAll();
  // Null when none fits (after the log for a channel outside -1..3).
  AudioChannelItem* GetIdleMusicChannel(int channel);
  void UpdateSoundVolume(float factor);
  void UpdateMusicVolume(float factor);

  std::vector<engine::Ref<AudioChannelItem>> m_soundList;
  std::vector<engine::Ref<AudioChannelItem>> m_musicList;
  engine::Ref<engine::SceneObject> m_rootObj;

 private:
  AudioChannelItem* GetIdleSoundChannel();
  bool PoolAlive() const;
  void AddChannels(const char* prefix, int count, std::vector<engine::Ref<AudioChannelItem>>& list);
};
