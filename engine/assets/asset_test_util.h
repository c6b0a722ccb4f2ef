/*
 * Builds test input in memory with no fixture files on disk: a WAV header and samples written byte
 * by byte, a PNG encoded by stb, raw text as bytes, and an empty folder for tests that need real
 * files. The WAV header has a fixed 44-byte layout, which lets tests corrupt a chosen field by its
 * offset.
 */
#pragma once
// Small real files for the asset tests: WAV and PNG bytes, temporary folders.

#include <stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

// Samples are raw integers in the file's own encoding, interleaved by channel. Nothing is
// validated, so a test can ask for an unsupported depth: 12 bits gives one byte per sample while
// the header still says 12.
inline std::vector<uint8_t> MakeWav(int channels, int rate, int bits, const std::vector<int>& samples) {
  auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [](std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  int bytesPerSample = bits / 8;
  std::vector<uint8_t> data;
  // Writes the low bytes first. Converting to unsigned keeps the two's complement pattern, so
  // -32768 at 16 bits becomes 00 80.
  for (int s : samples)
    for (int i = 0; i < bytesPerSample; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(s) >> (8 * i)));
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data header make 36. Three 16-bit samples give 42 in a 50-byte file.
  put32(out, static_cast<uint32_t>(36 + data.size()));
  for (char c : std::string_view("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put32(out, 16);
  put16(out, 1);
  put16(out, static_cast<uint16_t>(channels));
  put32(out, static_cast<uint32_t>(rate));
  put32(out, static_cast<uint32_t>(rate * channels * bytesPerSample));
  put16(out, static_cast<uint16_t>(channels * bytesPerSample));
  put16(out, static_cast<uint16_t>(bits));
  for (char c : std::string_view("data")) out.push_back(static_cast<uint8_t>(c));
  put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A width x height PNG whose pixel (x, y) is (x*40, y*40, 200, 255).
inline std::vector<uint8_t> MakePng(int width, int height) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      rgba.push_back(static_cast<uint8_t>(x * 40));
      rgba.push_back(static_cast<uint8_t>(y * 40));
      rgba.push_back(200);
      rgba.push_back(255);
    }
  std::vector<uint8_t> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // The encoder passes the context pointer through, here the png vector, and the bytes are
        // appended so that output in several pieces would also work.
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &png, width, height, 4, rgba.data(), width * 4);
  return png;
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline std::filesystem::path FreshTempDir(const std::string& name) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  auto dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace engine::testing
