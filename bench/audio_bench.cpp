// The mixer beside its physical floor: 60 s of 12 looping 44.1 kHz stereo channels mixed in
// 60 fps blocks, against a plain multiply-add loop over the same samples into the same blocks.
// "per_audio_second" is the time mixing one second of the 12 channels takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

constexpr int CHANNELS = 12;
constexpr int SECONDS = 60;
// 44100 / 60 = 735 frames, each of two samples.
constexpr size_t BLOCK_FRAMES = 735;  // one frame at 60 fps
// Five seconds, or 220500 frames. That is exactly 300 blocks, so a clip wraps at the end of a
// block.
constexpr size_t CLIP_FRAMES = 5 * 44100;
constexpr size_t BLOCKS = SECONDS * 60;

// Fills each clip with a sawtooth from -0.5 to just under 0.5, shifted by 1/2000 per channel. For
// i = 300 in channel 0: 2100 % 2000 = 100, and 100 / 2000 - 0.5 = -0.45.
std::vector<std::shared_ptr<engine::AudioClip>> MakeClips() {
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  for (int c = 0; c < CHANNELS; ++c) {
    std::vector<float> samples(CLIP_FRAMES * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>((i * 7 + static_cast<size_t>(c)) % 2000) / 2000.0f - 0.5f;
    clips.push_back(std::make_shared<engine::AudioClip>("bench.wav", 2, 44100, std::move(samples)));
  }
  return clips;
}

// Built on first use and then shared, so both benchmarks read the very same samples.
const std::vector<std::shared_ptr<engine::AudioClip>>& Clips() {
  static const auto clips = MakeClips();
  return clips;
}

void SetPerAudioSecond(benchmark::State& state) {
  // The inverted rate is elapsed time divided by the seconds of audio mixed. An iteration of 30 ms
  // covers 60 s of audio and so gives 0.5 ms.
  state.counters["per_audio_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * SECONDS,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mixer12Channels60s(benchmark::State& state) {
  engine::Engine::Reset();
  for (const auto& clip : Clips()) {
    auto* source = engine::SceneObject::Create("Channel")->AddComponent<engine::AudioSource>();
    source->SetClip(clip);
    // Without looping, a 5 s clip would be silent for the last 55 s of an iteration.
    source->SetLoop(true);
    // The same factor as in the plain loop below, so both sides scale their samples alike.
    source->SetVolume(0.5f);
    source->Play();
  }
  std::vector<float> block(BLOCK_FRAMES * 2);
  for (auto _ : state) {
    for (size_t b = 0; b < BLOCKS; ++b) {
      std::fill(block.begin(), block.end(), 0.0f);
      engine::AudioMixer::Instance().Mix(block);
      benchmark::DoNotOptimize(block.data());
    }
  }
  SetPerAudioSecond(state);
  // Removes the playing sources, so they do not reach a later benchmark.
  engine::Engine::Reset();
}
BENCHMARK(BM_Mixer12Channels60s)->Unit(benchmark::kMillisecond);

// The same reads, multiplies and adds with nothing else: no resampling, no voice state.
void BM_PlainMultiplyAdd12Channels60s(benchmark::State& state) {
  std::vector<float> block(BLOCK_FRAMES * 2);
  // Read positions in frames, kept across blocks and iterations. An iteration advances each by
  // 3600 * 735 = 2646000 frames, exactly 12 passes over the clip, so the next one starts at 0
  // again.
  std::vector<size_t> positions(CHANNELS, 0);
  for (auto _ : state) {
    for (size_t b = 0; b < BLOCKS; ++b) {
      std::fill(block.begin(), block.end(), 0.0f);
      for (int c = 0; c < CHANNELS; ++c) {
        const float* data = Clips()[static_cast<size_t>(c)]->Data().data();
        size_t& position = positions[static_cast<size_t>(c)];
        for (size_t done = 0; done < BLOCK_FRAMES;) {
          // Takes the smaller of what the block still needs and what the clip has left, so the
          // inner loop needs no wrap test. At position 220000 it would copy 500 frames, then 235
          // from the start of the clip.
          const size_t run = std::min(BLOCK_FRAMES - done, CLIP_FRAMES - position);
          for (size_t i = 0; i < run * 2; ++i) block[done * 2 + i] += data[position * 2 + i] * 0.5f;
          done += run;
          position = (position + run) % CLIP_FRAMES;
        }
      }
      benchmark::DoNotOptimize(block.data());
    }
  }
  SetPerAudioSecond(state);
}
BENCHMARK(BM_PlainMultiplyAdd12Channels60s)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
