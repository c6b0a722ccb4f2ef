/*
 * Hands clips to a fixed set of channel objects and passes stop, pause and volume requests on to
 * them. Initialize fills the two lists, and a channel's position in its list is its number.
 * Playing picks a channel first, by idleness or by number, and then leaves the source and any fade
 * to the channel itself. Before Initialize the lists are empty, so valid requests do nothing.
 */
#include "framework/audio/audio_channels.h"

#include <string>

#include "engine/core/scene.h"
#include "framework/core/game_logger.h"

namespace {

// Searches in creation order, so the lowest number wins, and steps over destroyed channels. A
// paused channel is not playing and therefore counts as idle: a new clip may take its place.
AudioChannelItem* FirstIdle(const std::vector<engine::Ref<AudioChannelItem>>& list) {
  for (const auto& ref : list)
    if (AudioChannelItem* channel = ref.Get(); channel && !channel->IsPlaying()) return channel;
  return nullptr;
}

}  // namespace

bool AudioChannels::PoolAlive() const {
  // Empty lists mean that the pool was not built yet.
  if (!m_rootObj || m_soundList.empty() || m_musicList.empty()) return false;
  for (const auto* list : {&m_soundList, &m_musicList})
    for (const auto& ref : *list)
      if (!ref) return false;
  return true;
}

void AudioChannels::Initialize() {
  if (PoolAlive()) return;
  if (engine::SceneObject* old = m_rootObj.Get()) engine::Destroy(old);
  // AddChannels appends, so leftovers would shift the new channels away from their numbers.
  m_soundList.clear();
  m_musicList.clear();
  engine::SceneObject* root = engine::SceneObject::Create("AudioChannelRoot");
  engine::DontDestroyOnLoad(root);
  // Set before AddChannels, which hangs each channel under this root.
  m_rootObj = root;
  AddChannels("SoundChannel_", SOUND_CHANNEL_CNT, m_soundList);
  AddChannels("MusicChannel_", MUSIC_CHANNEL_CNT, m_musicList);
}

void AudioChannels::AddChannels(const char* prefix, int count, std::vector<engine::Ref<AudioChannelItem>>& list) {
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* object = engine::SceneObject::Create(prefix + std::to_string(i));
    object->GetTransform()->SetParent(m_rootObj->GetTransform(), true);
    list.emplace_back(object->AddComponent<AudioChannelItem>());
  }
}

AudioChannelItem* AudioChannels::GetIdleSoundChannel() { return FirstIdle(m_soundList); }

void AudioChannels::PlaySound(std::shared_ptr<engine::AudioClip> clip, bool loop, bool fadeIn) {
  if (AudioChannelItem* channel = GetIdleSoundChannel()) channel->Play(std::move(clip), loop, fadeIn);
}

// Only -1 looks for an idle channel; a number from 0 to 3 returns that channel whether it plays or
// not.
AudioChannelItem* AudioChannels::GetIdleMusicChannel(int channel) {
  if (channel == -1) return FirstIdle(m_musicList);
  if (channel < 0 || channel >= MUSIC_CHANNEL_CNT) {
    GameLogger::LogError("GetIdleMusicChannel Error, channel: " + std::to_string(channel));
    return nullptr;
  }
  // Before Initialize the list is empty.
  return static_cast<size_t>(channel) < m_musicList.size() ? m_musicList[static_cast<size_t>(channel)].Get() : nullptr;
}

void AudioChannels::PlayMusic(std::shared_ptr<engine::AudioClip> clip, bool loop, bool fadeIn, int channelId, bool pauseOther) {
  // A bad pin is refused before anything is stopped.
  if (channelId < -1 || channelId >= MUSIC_CHANNEL_CNT) {
    (void)GetIdleMusicChannel(channelId);
    // The call above is made for its error log alone.
    return;
  }
  // With channelId 2, channels 0, 1 and 3 stop. With -1 no index matches, so all of them stop and
  // the search below finds the first live channel.
  if (pauseOther) {
    for (size_t i = 0; i < m_musicList.size(); ++i)
      if (static_cast<int>(i) != channelId)
        if (AudioChannelItem* other = m_musicList[i].Get()) other->Stop(false);
  }
  if (AudioChannelItem* channel = GetIdleMusicChannel(channelId)) channel->Play(std::move(clip), loop, fadeIn);
}

// Clips are matched by pointer, which works because the cache returns the same object for a name.
// The clip may play on several channels, and each of them stops. A channel keeps its last clip
// after it ends, hence the IsPlaying test, which also passes over paused channels.
void AudioChannels::StopSound(const std::shared_ptr<engine::AudioClip>& clip) {
  for (const auto& ref : m_soundList)
    if (AudioChannelItem* channel = ref.Get(); channel && channel->curClip() == clip && channel->IsPlaying()) channel->Stop(false);
}

void AudioChannels::PauseSound(const std::shared_ptr<engine::AudioClip>& clip) {
  for (const auto& ref : m_soundList)
    if (AudioChannelItem* channel = ref.Get(); channel && channel->curClip() == clip && channel->IsPlaying()) channel->Pause(false);
}

// Has no IsPlaying test, so paused channels are stopped as well.
void AudioChannels::StopAll() {
  for (const auto* list : {&m_soundList, &m_musicList})
    for (const auto& ref : *list)
      if (AudioChannelItem* channel = ref.Get()) channel->Stop(false);
}

// Idle channels get the factor too, so their next clip starts at the right volume. A channel
// created later has factor 1 until this is called again.
void AudioChannels::UpdateSoundVolume(float factor) {
  for (const auto& ref : m_soundList)
    if (AudioChannelItem* channel = ref.Get()) channel->UpdateVolume(factor);
}

void AudioChannels::UpdateMusicVolume(float factor) {
  for (const auto& ref : m_musicList)
    if (AudioChannelItem* channel = ref.Get()) channel->UpdateVolume(factor);
}
