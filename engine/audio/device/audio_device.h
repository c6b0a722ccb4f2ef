#pragma once
// The mix on the sound device. The main thread hands each rendered block to a bounded queue;
// the device's audio thread takes samples from it and plays silence when it runs dry. Only
// finished blocks cross threads, never a clip or a source, so nothing the audio thread reads
// can be freed under it. Write is for the main thread; the queue's lock is the only one.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/outcome.h"

namespace engine {

class AudioDeviceOutput final : public AudioOutput {
 public:
  // A quarter second of queued audio at most: more is latency, so the oldest is dropped.
  static constexpr size_t MAX_QUEUED_FRAMES = AudioMixer::SAMPLE_RATE / 4;

  // The default device of SDL's audio driver (SDL_AUDIODRIVER picks one); the reason carries
  // SDL's error.
  [[nodiscard]] static Outcome<std::shared_ptr<AudioDeviceOutput>> Open();
  ~AudioDeviceOutput() override;  // closes the device; its thread has stopped when this returns

  void Write(std::span<const float> interleaved) override;

  // Sample frames the device has taken so far, and of those, how many were silence for want
  // of data.
  int64_t FramesPlayed() const;
  int64_t FramesStarved() const;
  size_t QueuedFrames() const;

 private:
  AudioDeviceOutput() = default;
  static void Fill(void* self, uint8_t* stream, int bytes);

  uint32_t m_device = 0;
  mutable std::mutex m_mutex;
  std::deque<float> m_queue;
  int64_t m_played = 0;
  int64_t m_starved = 0;
};

}  // namespace engine
