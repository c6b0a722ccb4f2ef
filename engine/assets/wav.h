#pragma once
// RIFF WAVE parsing: PCM 8/16/24/32-bit integers and 32-bit floats, any channel count.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/outcome.h"

namespace engine {

struct PcmAudio {
  int channels = 0;
  int frequency = 0;
  std::vector<float> samples;  // interleaved, [-1, 1]
};

// label names the file in error texts. Chunk sizes are checked against the data, never trusted.
[[nodiscard]] Outcome<PcmAudio> ParseWav(std::span<const uint8_t> bytes, const std::string& label);

}  // namespace engine
