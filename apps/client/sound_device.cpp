/*
 * Opens the sound device and shares it between the mixer and the caller, or fails with the reason.
 */
#include "apps/client/sound_device.h"

#ifdef CLIENT_HAS_SOUND_DEVICE
#include "engine/audio/device/audio_device.h"
#endif

engine::Outcome<std::shared_ptr<engine::AudioOutput>> StartSoundDevice() {
#ifdef CLIENT_HAS_SOUND_DEVICE
  auto opened = engine::AudioDeviceOutput::Open();
  if (!opened) return engine::Fail(opened.Error());
  std::shared_ptr<engine::AudioOutput> device = *opened;
  // Reached only after a successful open, so a failure leaves the mixer's outputs unchanged.
  engine::AudioMixer::Instance().AddOutput(device);
  return device;
#else
  return engine::Fail("this build has no sound device output (SDL2 was not found)");
#endif
}
