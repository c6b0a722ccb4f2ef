#include <mono/metadata/object.h>

#include "engine/script/internal_call.h"
#include "framework/audio/audio_mgr.h"
#include "framework/scripthost/script_bindings.h"

using engine::script::GuardInternalCall;
using engine::script::RegisterInternalCall;
using engine::script::ToUtf8;

namespace {

AudioMgr& Mgr() { return AudioMgr::instance(); }

void Init() {
  GuardInternalCall([] { Mgr().Init(); });
}

void PlaySoundEx(MonoString* name, MonoBoolean loop, MonoBoolean fadeIn) {
  GuardInternalCall([&] { Mgr().PlaySoundEx(ToUtf8(name), loop != 0, fadeIn != 0); });
}

void PlayMusic(MonoString* name, MonoBoolean loop, MonoBoolean fadeIn, MonoBoolean pauseOther) {
  GuardInternalCall([&] { Mgr().PlayMusic(ToUtf8(name), loop != 0, fadeIn != 0, pauseOther != 0); });
}

void StopSound(MonoString* name) {
  GuardInternalCall([&] { Mgr().StopSound(ToUtf8(name)); });
}

void PauseSound(MonoString* name) {
  GuardInternalCall([&] { Mgr().PauseSound(ToUtf8(name)); });
}

void StopAll() {
  GuardInternalCall([] { Mgr().StopAll(); });
}

// The row's fields through out parameters; false (after the manager's log) without a row.
MonoBoolean GetCfgItem(MonoString* name, int32_t* id, float* volume, int32_t* channel) {
  return GuardInternalCall([&]() -> MonoBoolean {
    AudioCfgItem* row = Mgr().GetCfgItem(ToUtf8(name));
    if (!row) return false;
    *id = row->id;
    *volume = row->volume;
    *channel = row->channel;
    return true;
  });
}

void UpdateSoundVolume(float factor) {
  GuardInternalCall([&] { Mgr().UpdateSoundVolume(factor); });
}

void UpdateMusicVolume(float factor) {
  GuardInternalCall([&] { Mgr().UpdateMusicVolume(factor); });
}

float GetSoundVolumeFactor() { return Mgr().m_soundVolumeFactor; }
float GetMusicVolumeFactor() { return Mgr().m_musicVolumeFactor; }

}  // namespace

void RegisterAudioBindings() {
  RegisterInternalCall("AudioMgr::NativeInit", reinterpret_cast<const void*>(&Init));
  RegisterInternalCall("AudioMgr::NativePlaySoundEx", reinterpret_cast<const void*>(&PlaySoundEx));
  RegisterInternalCall("AudioMgr::NativePlayMusic", reinterpret_cast<const void*>(&PlayMusic));
  RegisterInternalCall("AudioMgr::NativeStopSound", reinterpret_cast<const void*>(&StopSound));
  RegisterInternalCall("AudioMgr::NativePauseSound", reinterpret_cast<const void*>(&PauseSound));
  RegisterInternalCall("AudioMgr::NativeStopAll", reinterpret_cast<const void*>(&StopAll));
  RegisterInternalCall("AudioMgr::NativeGetCfgItem", reinterpret_cast<const void*>(&GetCfgItem));
  RegisterInternalCall("AudioMgr::NativeUpdateSoundVolume", reinterpret_cast<const void*>(&UpdateSoundVolume));
  RegisterInternalCall("AudioMgr::NativeUpdateMusicVolume", reinterpret_cast<const void*>(&UpdateMusicVolume));
  RegisterInternalCall("AudioMgr::GetSoundVolumeFactor", reinterpret_cast<const void*>(&GetSoundVolumeFactor));
  RegisterInternalCall("AudioMgr::GetMusicVolumeFactor", reinterpret_cast<const void*>(&GetMusicVolumeFactor));
}
