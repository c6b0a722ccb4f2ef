/*
 * Mixes the playing sources into one stereo block per frame and hands it to the outputs.
 * RenderFrame works out from the unscaled clock how many frames are due, clears the block to
 * silence and has Mix add each source to it. Sources register themselves and are held as raw
 * pointers, so each must unregister before it dies. Mix reads a source's state directly and writes
 * back its position, or stops it at the end of its clip.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace engine {
namespace {

constexpr uint64_t ONE = uint64_t{1} << 32;
constexpr float FRACTION_SCALE = 1.0f / 4294967296.0f;

int64_t FramesAt(double unscaledSeconds) {
  return static_cast<int64_t>(std::floor(unscaledSeconds * AudioMixer::SAMPLE_RATE));
}

// Clip channel `c` of frame `index`; mono feeds both sides, channels past the second are dropped.
inline float SampleAt(const float* data, int channels, size_t index, int c) {
  return data[index * static_cast<size_t>(channels) + static_cast<size_t>(c < channels ? c : 0)];
}

}  // namespace

AudioMixer& AudioMixer::Instance() {
  // Left allocated so that a source destroyed during program exit can still unregister.
  static AudioMixer* mixer = new AudioMixer();
  return *mixer;
}

void AudioMixer::Register(AudioSource* source) { m_sources.push_back(source); }

void AudioMixer::Unregister(AudioSource* source) { std::erase(m_sources, source); }

void AudioMixer::AttachToFrameLoop() {
  if (m_callback != 0 && Engine::HasFrameCallback(m_callback)) return;
  // Counting starts from the present, so time that passed before attaching is not rendered as a
  // backlog.
  m_renderedFrames = FramesAt(Time::unscaledTimeAsDouble());
  m_callback = Engine::AddFrameCallback(FramePhase::Render, [this] { RenderFrame(); });
}

void AudioMixer::AddOutput(std::shared_ptr<AudioOutput> output) {
  if (output) m_outputs.push_back(std::move(output));
}

void AudioMixer::RemoveOutput(const std::shared_ptr<AudioOutput>& output) { std::erase(m_outputs, output); }

void AudioMixer::RenderFrame() {
  const int64_t target = FramesAt(Time::unscaledTimeAsDouble());
  const int64_t owed = std::clamp<int64_t>(target - m_renderedFrames, 0, MAX_BLOCK_FRAMES);
  // The count jumps to the target even when the block was cut to MAX_BLOCK_FRAMES, which is what
  // drops the rest of a stall. If the clock went back, max holds the count and nothing is rendered
  // until time catches up.
  m_renderedFrames = std::max(m_renderedFrames, target);
  m_block.assign(static_cast<size_t>(owed) * CHANNELS, 0.0f);
  if (owed == 0) return;
  Mix(m_block);
  for (const auto& output : m_outputs) output->Write(m_block);
}

void AudioMixer::Mix(std::span<float> out) {
  const size_t frames = out.size() / CHANNELS;
  for (AudioSource* source : m_sources) {
    if (!source->m_playing || !source->IsAlive()) continue;
    const AudioClip& clip = *source->m_clip;
    const size_t length = clip.samples();
    const int channels = clip.channels();
    if (length == 0 || channels <= 0 || clip.frequency() <= 0) {
      source->Stop();
      continue;
    }
    const float* data = clip.Data().data();
    const float volume = source->m_volume;
    const uint64_t end = static_cast<uint64_t>(length) << 32;
    // Clip frames to advance per output frame, in 32.32: a 22050 Hz clip gives 2^31, half a frame.
    const uint64_t step = (static_cast<uint64_t>(clip.frequency()) << 32) / SAMPLE_RATE;
    uint64_t position = source->m_position;
    float* o = out.data();
    size_t i = 0;
    while (i < frames) {
      if (position >= end) {
        if (!source->m_loop) {
          source->Stop();
          break;
        }
        // The remainder, not zero, keeps the fraction by which the step overshot the end, so a
        // loop stays in time.
        position %= end;
      }
      const size_t index = static_cast<size_t>(position >> 32);
      if (step == ONE && (position & (ONE - 1)) == 0) {
        // Same rate on a whole sample: a straight copy, the common case and the fast one.
        const size_t run = std::min(frames - i, length - index);
        for (size_t k = 0; k < run; ++k) {
          o[2 * (i + k)] += SampleAt(data, channels, index + k, 0) * volume;
          o[2 * (i + k) + 1] += SampleAt(data, channels, index + k, 1) * volume;
        }
        i += run;
        position += static_cast<uint64_t>(run) << 32;
        continue;
      }
      // The last sample blends towards the first when looping and is otherwise held.
      const size_t next = index + 1 < length ? index + 1 : source->m_loop ? 0 : index;
      // The narrowing cast keeps the low 32 bits, which are the fraction between the two samples.
      const float t = static_cast<float>(static_cast<uint32_t>(position)) * FRACTION_SCALE;
      for (int c = 0; c < CHANNELS; ++c) {
        const float a = SampleAt(data, channels, index, c);
        const float b = SampleAt(data, channels, next, c);
        o[2 * i + static_cast<size_t>(c)] += (a + (b - a) * t) * volume;
      }
      ++i;
      position += step;
    }
    // Stop has already rewound the source, so its position must not be overwritten. A clip that
    // ends exactly with the block is stopped by the next Mix.
    if (source->m_playing) source->m_position = position;
  }
}

}  // namespace engine
