/*
 * Converts interleaved float samples to little-endian 16-bit PCM and stores them behind a 44-byte
 * RIFF header. Create writes that header for zero frames, Write appends samples and adds to
 * m_frames, and Close writes the header again from the final count. WriteHeader leaves the file
 * position at the end, so appending can follow it. A short write sets m_failed, which stops
 * further writes and makes Close return false.
 */
#include "engine/audio/wav_file_output.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {
namespace {

constexpr uint32_t HEADER_BYTES = 44;
constexpr uint32_t BYTES_PER_FRAME = AudioMixer::CHANNELS * 2;

void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

int16_t ToPcm16(float sample) {
  // Must precede the clamp: fmax returns its other operand for a NaN, which would then come out as
  // -32767, a full-scale click.
  if (std::isnan(sample)) return 0;
  const float clamped = std::fmin(1.0f, std::fmax(-1.0f, sample));
  // 0.5 scales to 16383.5 and rounds to the even 16384; -1 gives -32767, so -32768 is never
  // produced.
  return static_cast<int16_t>(std::nearbyint(clamped * 32767.0f));
}

Outcome<std::shared_ptr<WavFileOutput>> WavFileOutput::Create(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::FILE* handle = std::fopen(file.c_str(), "wb");
  if (!handle) return Fail("cannot create " + file.string() + ": " + std::strerror(errno));
  // From here the object owns the handle, so the failure return below closes it through the
  // destructor.
  std::shared_ptr<WavFileOutput> output(new WavFileOutput(handle, file));
  if (!output->WriteHeader()) return Fail("cannot write " + file.string());
  return output;
}

WavFileOutput::~WavFileOutput() { Close(); }

bool WavFileOutput::WriteHeader() {
  // The RIFF size fields are 32-bit: past 4 GiB the header saturates rather than wraps.
  const uint64_t data = static_cast<uint64_t>(m_frames) * BYTES_PER_FRAME;
  // Leaves room for the header, so the RIFF size below, which adds 36 to this, cannot wrap either.
  const uint32_t dataBytes = data > UINT32_MAX - HEADER_BYTES ? UINT32_MAX - HEADER_BYTES : static_cast<uint32_t>(data);
  std::array<uint8_t, HEADER_BYTES> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // Counts what follows this field: one stereo frame is 4 data bytes, so 4 + 36 = 40 is stored.
  PutLe(&h[4], dataBytes + HEADER_BYTES - 8, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLe(&h[16], 16, 4);
  PutLe(&h[20], 1, 2);  // PCM
  PutLe(&h[22], AudioMixer::CHANNELS, 2);
  PutLe(&h[24], AudioMixer::SAMPLE_RATE, 4);
  PutLe(&h[28], AudioMixer::SAMPLE_RATE * BYTES_PER_FRAME, 4);
  PutLe(&h[32], BYTES_PER_FRAME, 2);
  PutLe(&h[34], 16, 2);
  std::memcpy(&h[36], "data", 4);
  PutLe(&h[40], dataBytes, 4);
  return std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), m_file) == h.size() &&
         std::fseek(m_file, 0, SEEK_END) == 0;
}

void WavFileOutput::Write(std::span<const float> interleaved) {
  if (!m_file || m_failed) return;
  std::vector<uint8_t> bytes(interleaved.size() * 2);
  for (size_t i = 0; i < interleaved.size(); ++i) {
    const uint16_t v = static_cast<uint16_t>(ToPcm16(interleaved[i]));
    bytes[2 * i] = static_cast<uint8_t>(v);
    bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
    m_failed = true;
    return;
  }
  m_frames += static_cast<int64_t>(interleaved.size() / AudioMixer::CHANNELS);
}

bool WavFileOutput::Close() {
  if (!m_file) return !m_failed;
  const bool headerOk = WriteHeader();
  const bool closed = std::fclose(m_file) == 0;
  // Makes a repeated call, such as the destructor's after an explicit Close, return the same
  // result without touching the file.
  m_file = nullptr;
  m_failed = m_failed || !headerOk || !closed;
  return !m_failed;
}

}  // namespace engine
