/*
 * Turns the bytes of a WAVE file into interleaved float samples. ParseWav walks the chunks once,
 * noting the format fields and the span of sample data, and judges them only after the walk, so
 * the two chunks may come in either order and a repeated one replaces the earlier. Sample then
 * converts each value, relying on ParseWav to have refused the bit sizes it does not handle.
 */
#include "engine/assets/wav.h"

#include <cstring>

namespace engine {
namespace {

// Little-endian on any CPU. The top byte is widened to unsigned first, as shifting it as an int
// could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

float Sample(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    uint32_t raw = U32(p);
    std::memcpy(&f, &raw, sizeof(f));
    return f;
  }
  switch (bits) {
    // 8-bit samples are unsigned with silence at 128, so 0 becomes -1; the wider sizes are signed.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<int16_t>(U16(p)) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word so that the shift back down copies the sign:
      // 00 00 80 gives -8388608, which scales to -1.
      int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
  }
}

}  // namespace

Outcome<PcmAudio> ParseWav(std::span<const uint8_t> bytes, const std::string& label) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Fail(label + ": not a RIFF WAVE file");
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  std::span<const uint8_t> data;
  bool haveData = false;
  for (size_t pos = 12; pos + 8 <= bytes.size();) {
    const uint8_t* chunk = bytes.data() + pos;
    uint64_t size = U32(chunk + 4);
    size_t body = pos + 8;
    uint64_t available = bytes.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > available) return Fail(label + ": truncated fmt chunk");
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      bits = U16(chunk + 22);
      // An extensible header keeps the real format in the first two bytes of its sub-format field,
      // 24 bytes into the body, hence the minimum of 26. A shorter one keeps 0xFFFE and is refused
      // below.
      if (format == FORMAT_EXTENSIBLE && size >= 26) format = U16(chunk + 32);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk that claims more than the file holds is cut to what is there.
      data = bytes.subspan(body, static_cast<size_t>(std::min(size, available)));
      haveData = true;
    }
    if (size > available) break;
    // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
    pos = body + static_cast<size_t>(size) + (size & 1);
  }
  if (!haveFormat) return Fail(label + ": no fmt chunk");
  if (!haveData) return Fail(label + ": no data chunk");
  bool isFloat = format == FORMAT_FLOAT;
  if (format != FORMAT_PCM && !isFloat) return Fail(label + ": unsupported WAVE format " + std::to_string(format));
  if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return Fail(label + ": unsupported sample size of " + std::to_string(bits) + " bits");
  if (channels == 0 || channels > 32) return Fail(label + ": bad channel count " + std::to_string(channels));
  if (rate == 0 || rate > 768000) return Fail(label + ": bad sample rate " + std::to_string(rate));

  size_t frameBytes = static_cast<size_t>(bits / 8) * channels;
  // The checks above keep frameBytes above zero. A partial last frame is dropped: 10 bytes of
  // 16-bit stereo make 2 frames.
  size_t frames = data.size() / frameBytes;
  PcmAudio audio;
  audio.channels = channels;
  audio.frequency = static_cast<int>(rate);
  audio.samples.resize(frames * channels);
  for (size_t i = 0; i < audio.samples.size(); ++i) audio.samples[i] = Sample(data.data() + i * (bits / 8), bits, isFloat);
  return audio;
}

}  // namespace engine
