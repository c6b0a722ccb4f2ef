/*
 * Exposes the audio manager, its config table, clip cache, channels and clips to the script as
 * Mono internal calls. Script arguments arrive as strings, bytes and integer ids; each function
 * converts them, forwards to the AudioMgr singleton or to the object behind the id, and returns
 * plain values or a new id with its kind. Work that can throw runs inside GuardEngineCall.
 * RegisterAudioBindings ties the functions to their script names and has to run before the script
 * calls any of them.
 */
#include <mono/metadata/object.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/script/internal_call.h"
#include "framework/audio/audio_mgr.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"

using engine::script::RegisterInternalCall;
using engine::script::ToUtf8;

namespace {

AudioMgr& Mgr() { return AudioMgr::instance(); }

// The shared clip behind a script id (0 is null). A clip the script holds came from the audio
// cache or the bundle cache, which keep every clip for the process.
std::shared_ptr<engine::AudioClip> SharedClip(int32_t id) {
  if (id == 0) return nullptr;
  // The id yields only a raw pointer, while the audio code wants a shared one. The caches are
  // searched for the entry with the same address so that its ownership is shared; wrapping the raw
  // pointer in a new shared_ptr would create a second owner and delete the clip twice.
  auto* clip = ScriptObjects::Get<engine::AudioClip>(id);
  for (const auto& [name, cached] : Mgr().m_cache.m_name2Clip)
    if (cached.get() == clip) return cached;
  // The cast down to AudioClip is sound because the address has just matched an object already
  // resolved as an AudioClip.
  for (const auto& [uri, asset] : BundleMgr::instance().m_assets)
    if (asset.get() == clip) return std::static_pointer_cast<engine::AudioClip>(asset);
  // Because of this throw, SharedClip has to be called inside a GuardEngineCall body, as its
  // callers do.
  throw std::invalid_argument("audio clip " + std::to_string(id) + " is not a cached clip");
}

// Returns a reference to the manager's own list, not a copy, so callers see the current channels.
// Zero selects the sound list and any other value the music list.
std::vector<engine::Ref<AudioChannelItem>>& Channels(MonoBoolean music) {
  return music ? Mgr().m_channalMgr.m_musicList : Mgr().m_channalMgr.m_soundList;
}

// AudioMgr.

void Init() {
  GuardEngineCall([] { Mgr().Init(); });
}

void PlaySoundEx(MonoString* name, MonoBoolean loop, MonoBoolean fadeIn) {
  // The string conversion happens inside the guarded body, so a failure there is handled like one
  // in the audio code. Comparing with 0 turns the byte-sized MonoBoolean into a real bool.
  GuardEngineCall([&] { Mgr().PlaySoundEx(ToUtf8(name), loop != 0, fadeIn != 0); });
}

void PlayMusic(MonoString* name, MonoBoolean loop, MonoBoolean fadeIn, MonoBoolean pauseOther) {
  GuardEngineCall([&] { Mgr().PlayMusic(ToUtf8(name), loop != 0, fadeIn != 0, pauseOther != 0); });
}

// One entry point serves two script operations: a nonzero pause pauses the named sound, and zero
// stops it.
void StopOrPauseByName(MonoString* name, MonoBoolean pause) {
  GuardEngineCall([&] {
    if (pause) Mgr().PauseSound(ToUtf8(name));
    else Mgr().StopSound(ToUtf8(name));
  });
}

void StopAll() {
  GuardEngineCall([] { Mgr().StopAll(); });
}

// The flag picks which of the two volumes the factor applies to; the other is not touched.
void UpdateFactor(MonoBoolean music, float factor) {
  GuardEngineCall([&] {
    if (music) Mgr().UpdateMusicVolume(factor);
    else Mgr().UpdateSoundVolume(factor);
  });
}

// Reads a stored factor outside GuardEngineCall, unlike its neighbours. Anything added here that
// can throw would need the guard.
float GetFactor(MonoBoolean music) { return music ? Mgr().m_musicVolumeFactor : Mgr().m_soundVolumeFactor; }

// AudioCfg and its rows: the fields through out parameters; false (after the table's log)
// without a row.
MonoBoolean FindRow(MonoString* name, int32_t* id, float* volume, int32_t* channel) {
  return GuardEngineCall([&]() -> MonoBoolean {
    AudioCfgItem* row = Mgr().m_cfg.GetAudioCfg(ToUtf8(name));
    // The out parameters stay unwritten when there is no row, so the script has to test the return
    // value before using them.
    if (!row) return false;
    *id = row->id;
    *volume = row->volume;
    *channel = row->channel;
    return true;
  });
}

void CfgInitialize() {
  GuardEngineCall([] { Mgr().m_cfg.Initialize(); });
}

// AudioCache.

int32_t GetAudioClip(MonoString* name, MonoBoolean load, int32_t* kind) {
  return GuardEngineCall([&] {
    std::string audioName = ToUtf8(name);
    // With load set, GetAudioClip is asked for the clip; otherwise GetExistAudioClip is, which is
    // the choice for a caller that wants only what is already there.
    auto clip = load ? Mgr().m_cache.GetAudioClip(audioName) : Mgr().m_cache.GetExistAudioClip(audioName);
    // Only the raw pointer goes to the script and the local shared pointer ends here, so the id
    // relies on the cache to keep the clip alive.
    return HandToScript(clip.get(), kind);
  });
}

// AudioChannels.

void ChannelsInitialize() {
  GuardEngineCall([] { Mgr().m_channalMgr.Initialize(); });
}

void ChannelsPlaySound(int32_t clip, MonoBoolean loop, MonoBoolean fadeIn) {
  // Clip id 0 is not rejected: SharedClip turns it into a null pointer, which is passed on to
  // PlaySound.
  GuardEngineCall([&] { Mgr().m_channalMgr.PlaySound(SharedClip(clip), loop != 0, fadeIn != 0); });
}

void ChannelsPlayMusic(int32_t clip, MonoBoolean loop, MonoBoolean fadeIn, int32_t channelId, MonoBoolean pauseOther) {
  GuardEngineCall([&] { Mgr().m_channalMgr.PlayMusic(SharedClip(clip), loop != 0, fadeIn != 0, channelId, pauseOther != 0); });
}

// The clip is resolved to its cached shared pointer in both branches, so an id whose clip is in
// neither cache throws before a channel is touched.
void ChannelsStopOrPause(int32_t clip, MonoBoolean pause) {
  GuardEngineCall([&] {
    if (pause) Mgr().m_channalMgr.PauseSound(SharedClip(clip));
    else Mgr().m_channalMgr.StopSound(SharedClip(clip));
  });
}

void ChannelsStopAll() {
  GuardEngineCall([] { Mgr().m_channalMgr.StopAll(); });
}

int32_t ChannelsGetIdleMusicChannel(int32_t channel, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(Mgr().m_channalMgr.GetIdleMusicChannel(channel), kind); });
}

void ChannelsUpdateVolume(MonoBoolean music, float factor) {
  GuardEngineCall([&] {
    if (music) Mgr().m_channalMgr.UpdateMusicVolume(factor);
    else Mgr().m_channalMgr.UpdateSoundVolume(factor);
  });
}

// Gives the upper bound for ChannelsAt: valid indices run from 0 to this count minus one, for the
// same music flag.
int32_t ChannelsCount(MonoBoolean music) {
  return GuardEngineCall([&] { return static_cast<int32_t>(Channels(music).size()); });
}

int32_t ChannelsAt(MonoBoolean music, int32_t index, int32_t* kind) {
  // at() checks the bound, and the cast covers negative input too: -1 becomes the largest size_t
  // value and throws out_of_range like any index past the end.
  return GuardEngineCall([&] { return HandToScript(Channels(music).at(static_cast<size_t>(index)).Get(), kind); });
}

int32_t ChannelsRoot(int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(Mgr().m_channalMgr.m_rootObj.Get(), kind); });
}

// AudioChannelItem.

AudioChannelItem* Item(int32_t id) { return ScriptObjects::Get<AudioChannelItem>(id); }

void ItemPlay(int32_t id, int32_t clip, MonoBoolean loop, MonoBoolean fadeIn) {
  GuardEngineCall([&] { Item(id)->Play(SharedClip(clip), loop != 0, fadeIn != 0); });
}

// The fadeOut flag is honoured on both paths, for a pause as well as for a stop.
void ItemStopOrPause(int32_t id, MonoBoolean pause, MonoBoolean fadeOut) {
  GuardEngineCall([&] {
    if (pause) Item(id)->Pause(fadeOut != 0);
    else Item(id)->Stop(fadeOut != 0);
  });
}

MonoBoolean ItemIsPlaying(int32_t id) {
  return GuardEngineCall([&]() -> MonoBoolean { return Item(id)->IsPlaying(); });
}

void ItemUpdateVolume(int32_t id, float factor) {
  GuardEngineCall([&] { Item(id)->UpdateVolume(factor); });
}

float ItemGetBaseVolume(int32_t id) {
  return GuardEngineCall([&] { return Item(id)->baseVolume(); });
}

void ItemSetBaseVolume(int32_t id, float volume) {
  GuardEngineCall([&] { Item(id)->SetBaseVolume(volume); });
}

// The returned id refers to the same clip object the channel holds, so it can be passed back to
// calls that go through SharedClip as long as a cache still contains that clip.
int32_t ItemGetCurClip(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(Item(id)->curClip().get(), kind); });
}

int32_t ItemGetAudioType(int32_t id) {
  return GuardEngineCall([&] { return static_cast<int32_t>(Item(id)->audioType()); });
}

void ItemSetAudioType(int32_t id, int32_t type) {
  GuardEngineCall([&] {
    // The check has to precede the cast, because static_cast accepts any integer: 2 would silently
    // become an AudioType value that matches neither accepted type.
    if (type != 0 && type != 1) throw std::invalid_argument("no audio type " + std::to_string(type));
    Item(id)->SetAudioType(static_cast<AudioChannelItem::AudioType>(type));
  });
}

// AudioClip.

int32_t ClipChannels(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<engine::AudioClip>(id)->channels(); });
}

int32_t ClipFrequency(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<engine::AudioClip>(id)->frequency(); });
}

int32_t ClipSamples(int32_t id) {
  // The sample count is narrowed to the 32-bit integer that the script declaration returns.
  return GuardEngineCall([&] { return static_cast<int32_t>(ScriptObjects::Get<engine::AudioClip>(id)->samples()); });
}

void Register(const char* name, const void* function) { RegisterInternalCall(name, function); }

}  // namespace

// Each name must match the class and method declared in the script. The cast to a plain pointer
// erases the signature, so the compiler cannot notice a mismatch: a changed parameter list here
// needs the same change in the script declaration.
void RegisterAudioBindings() {
  Register("AudioMgr::NativeInit", reinterpret_cast<const void*>(&Init));
  Register("AudioMgr::NativePlaySoundEx", reinterpret_cast<const void*>(&PlaySoundEx));
  Register("AudioMgr::NativePlayMusic", reinterpret_cast<const void*>(&PlayMusic));
  Register("AudioMgr::NativeStopOrPause", reinterpret_cast<const void*>(&StopOrPauseByName));
  Register("AudioMgr::NativeStopAll", reinterpret_cast<const void*>(&StopAll));
  Register("AudioMgr::NativeUpdateVolume", reinterpret_cast<const void*>(&UpdateFactor));
  Register("AudioMgr::GetVolumeFactor", reinterpret_cast<const void*>(&GetFactor));
  Register("AudioCfgItem::NativeFind", reinterpret_cast<const void*>(&FindRow));
  Register("AudioCfg::NativeInitialize", reinterpret_cast<const void*>(&CfgInitialize));
  Register("AudioCache::NativeGetAudioClip", reinterpret_cast<const void*>(&GetAudioClip));
  Register("AudioChannels::NativeInitialize", reinterpret_cast<const void*>(&ChannelsInitialize));
  Register("AudioChannels::NativePlaySound", reinterpret_cast<const void*>(&ChannelsPlaySound));
  Register("AudioChannels::NativePlayMusic", reinterpret_cast<const void*>(&ChannelsPlayMusic));
  Register("AudioChannels::NativeStopOrPause", reinterpret_cast<const void*>(&ChannelsStopOrPause));
  Register("AudioChannels::NativeStopAll", reinterpret_cast<const void*>(&ChannelsStopAll));
  Register("AudioChannels::NativeGetIdleMusicChannel", reinterpret_cast<const void*>(&ChannelsGetIdleMusicChannel));
  Register("AudioChannels::NativeUpdateVolume", reinterpret_cast<const void*>(&ChannelsUpdateVolume));
  Register("AudioChannels::NativeCount", reinterpret_cast<const void*>(&ChannelsCount));
  Register("AudioChannels::NativeChannelAt", reinterpret_cast<const void*>(&ChannelsAt));
  Register("AudioChannels::NativeRoot", reinterpret_cast<const void*>(&ChannelsRoot));
  Register("AudioChannelItem::NativePlay", reinterpret_cast<const void*>(&ItemPlay));
  Register("AudioChannelItem::NativeStopOrPause", reinterpret_cast<const void*>(&ItemStopOrPause));
  Register("AudioChannelItem::NativeIsPlaying", reinterpret_cast<const void*>(&ItemIsPlaying));
  Register("AudioChannelItem::NativeUpdateVolume", reinterpret_cast<const void*>(&ItemUpdateVolume));
  Register("AudioChannelItem::GetBaseVolume", reinterpret_cast<const void*>(&ItemGetBaseVolume));
  Register("AudioChannelItem::SetBaseVolume", reinterpret_cast<const void*>(&ItemSetBaseVolume));
  Register("AudioChannelItem::GetCurClip", reinterpret_cast<const void*>(&ItemGetCurClip));
  Register("AudioChannelItem::GetAudioType", reinterpret_cast<const void*>(&ItemGetAudioType));
  Register("AudioChannelItem::SetAudioType", reinterpret_cast<const void*>(&ItemSetAudioType));
  // These three belong to a script class inside a namespace, so the namespace is part of the
  // registered name.
  Register("Ondrel.Engine.AudioClip::GetChannels", reinterpret_cast<const void*>(&ClipChannels));
  Register("Ondrel.Engine.AudioClip::GetFrequency", reinterpret_cast<const void*>(&ClipFrequency));
  Register("Ondrel.Engine.AudioClip::GetSamples", reinterpret_cast<const void*>(&ClipSamples));
}
