/*
 * Decodes a whole audio file into interleaved float samples, choosing the decoder by content and
 * not by file suffix. Data starting with "OggS" goes to stb_vorbis and everything else to
 * ParseWav. The macro limits the include to declarations, so the decoder itself has to be compiled
 * in another source file.
 */
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/assets/asset.h"
#include "engine/assets/wav.h"

namespace engine {

AudioClip::AudioClip(std::string path, int channels, int frequency, std::vector<float> samples)
    : Asset(AssetKind::AudioClip, std::move(path)), m_channels(channels), m_frequency(frequency), m_samples(std::move(samples)) {}

Outcome<std::shared_ptr<AudioClip>> AudioClip::Decode(std::string path, const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    // The decoder takes its length as an int, so a larger size would be cut by the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(path + ": audio file too large");
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || channels <= 0) {
      // Freeing null is harmless, so this also covers a failure before any buffer was allocated.
      std::free(pcm);
      return Fail(path + ": cannot decode Ogg Vorbis data");
    }
    // The returned count is per channel: 1000 frames of stereo need 2000 floats.
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = pcm[i] / 32768.0f;
    std::free(pcm);
    return std::make_shared<AudioClip>(std::move(path), channels, rate, std::move(samples));
  }
  auto wav = ParseWav(bytes, path);
  if (!wav) return Fail(wav.Error());
  return std::make_shared<AudioClip>(std::move(path), wav->channels, wav->frequency, std::move(wav->samples));
}

}  // namespace engine
