/*
 * Plays the mixer's blocks on the default sound device through SDL. Write appends each block to a
 * queue on the caller's thread, and Fill takes samples from its front on SDL's audio thread, so
 * the queue and the counters are touched only under the mutex. Open starts the audio subsystem and
 * the device, and the destructor releases both.
 */
#include "engine/audio/device/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace engine {

Outcome<std::shared_ptr<AudioDeviceOutput>> AudioDeviceOutput::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(std::string("cannot start SDL audio: ") + SDL_GetError());
  std::shared_ptr<AudioDeviceOutput> output(new AudioDeviceOutput());
  SDL_AudioSpec want{};
  want.freq = AudioMixer::SAMPLE_RATE;
  want.format = AUDIO_F32SYS;
  want.channels = AudioMixer::CHANNELS;
  want.samples = 1024;
  want.callback = &AudioDeviceOutput::Fill;
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts, so the device plays exactly the rate and layout we mix.
  output->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (output->m_device == 0) {
    std::string reason = std::string("cannot open the sound device: ") + SDL_GetError();
    // The destructor does nothing while m_device is 0, so the subsystem is released here instead.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Fail(reason);
  }
  // SDL opens devices paused; Fill is not called until this.
  SDL_PauseAudioDevice(output->m_device, 0);
  return output;
}

AudioDeviceOutput::~AudioDeviceOutput() {
  if (m_device == 0) return;
  // Closing ends the callbacks, so Fill cannot run on a destroyed queue.
  SDL_CloseAudioDevice(m_device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDeviceOutput::Write(std::span<const float> interleaved) {
  std::lock_guard lock(m_mutex);
  m_queue.insert(m_queue.end(), interleaved.begin(), interleaved.end());
  const size_t limit = MAX_QUEUED_FRAMES * AudioMixer::CHANNELS;
  // Drops the oldest samples, so a device that falls behind loses sound rather than adding ever
  // more delay.
  if (m_queue.size() > limit) m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_queue.size() - limit));
}

void AudioDeviceOutput::Fill(void* self, uint8_t* stream, int bytes) {
  auto& output = *static_cast<AudioDeviceOutput*>(self);
  const size_t wanted = static_cast<size_t>(bytes) / sizeof(float);
  float* out = reinterpret_cast<float*>(stream);
  std::lock_guard lock(output.m_mutex);
  const size_t taken = std::min(wanted, output.m_queue.size());
  std::copy_n(output.m_queue.begin(), taken, out);
  output.m_queue.erase(output.m_queue.begin(), output.m_queue.begin() + static_cast<std::ptrdiff_t>(taken));
  // SDL expects the whole buffer to be written, so a short queue is completed with silence. Those
  // frames count as played and as starved.
  std::fill(out + taken, out + wanted, 0.0f);
  output.m_played += static_cast<int64_t>(wanted / AudioMixer::CHANNELS);
  output.m_starved += static_cast<int64_t>((wanted - taken) / AudioMixer::CHANNELS);
}

int64_t AudioDeviceOutput::FramesPlayed() const {
  std::lock_guard lock(m_mutex);
  return m_played;
}

int64_t AudioDeviceOutput::FramesStarved() const {
  std::lock_guard lock(m_mutex);
  return m_starved;
}

size_t AudioDeviceOutput::QueuedFrames() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size() / AudioMixer::CHANNELS;
}

}  // namespace engine
