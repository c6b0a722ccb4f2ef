#pragma once
// Writes the mix to a 16-bit PCM stereo WAV file as it is rendered. The header's sizes are
// brought up to date by Close (and the destructor), so a file whose writer was killed still
// holds its samples but claims none. Main thread only.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/outcome.h"

namespace engine {

// Clamped to [-1, 1], scaled by 32767 and rounded to nearest (ties to even); NaN is silence.
int16_t ToPcm16(float sample);

class WavFileOutput final : public AudioOutput {
 public:
  // Creates (or truncates) the file; the reason names it.
  [[nodiscard]] static Outcome<std::shared_ptr<WavFileOutput>> Create(const std::filesystem::path& file);
  ~WavFileOutput() override;

  void Write(std::span<const float> interleaved) override;
  // Finishes the header; later writes are dropped. False when a write failed on the way.
  bool Close();
  int64_t FramesWritten() const { return m_frames; }

 private:
  WavFileOutput(std::FILE* file, std::filesystem::path path) : m_file(file), m_path(std::move(path)) {}
  bool WriteHeader();

  std::FILE* m_file;
  std::filesystem::path m_path;
  int64_t m_frames = 0;
  bool m_failed = false;
};

}  // namespace engine
