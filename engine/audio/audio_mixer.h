#pragma once
// The mixer: every playing AudioSource, in the order the sources were created, summed into
// one interleaved stereo float block per frame. Deterministic: a frame renders
// floor(unscaled time × SAMPLE_RATE) minus the frames already rendered, so blocks never drift
// from the clock; clips are resampled in 32.32 fixed point with linear interpolation, and the
// folder is built without contracted multiply-adds, so the same frames give the same samples
// on every CPU. Main thread only; outputs get each block right after it is rendered.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class AudioSource;

// Receives every rendered block (interleaved stereo floats, not clamped).
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Write(std::span<const float> interleaved) = 0;
};

class AudioMixer {
 public:
  static constexpr int SAMPLE_RATE = 44100;
  static constexpr int CHANNELS = 2;
  // A longer frame (a stall) renders one second and skips the rest of its time.
  static constexpr int64_t MAX_BLOCK_FRAMES = SAMPLE_RATE;

  // Created on first use, never destroyed.
  static AudioMixer& Instance();

  // Renders a block at the Render phase of every frame, counting from the current unscaled
  // time. Idempotent between engine resets (a reset removes the callback).
  void AttachToFrameLoop();

  // Adds every playing source into `out` (CHANNELS floats per frame, added to what is there)
  // and advances them; a source that runs off the end of its clip without looping stops.
  void Mix(std::span<float> out);
  // The block of the last rendered frame.
  const std::vector<float>& LastBlock() const { return m_block; }
  int64_t RenderedFrames() const { return m_renderedFrames; }

  // Shared with the caller, which may keep writing to it after removing it.
  void AddOutput(std::shared_ptr<AudioOutput> output);
  void RemoveOutput(const std::shared_ptr<AudioOutput>& output);

 private:
  friend class AudioSource;

  AudioMixer() = default;
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);
  void RenderFrame();

  std::vector<AudioSource*> m_sources;  // creation order
  std::vector<std::shared_ptr<AudioOutput>> m_outputs;
  std::vector<float> m_block;
  int64_t m_renderedFrames = 0;
  uint64_t m_callback = 0;
};

}  // namespace engine
