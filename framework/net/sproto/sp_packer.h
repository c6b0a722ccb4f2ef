#pragma once
// SpPacker: sproto zero-packing of 8-byte words, and its inverse.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/net/sproto/sp_stream.h"

struct [[nodiscard]] SpUnpackResult {
  bool ok = false;
  std::string error;
};

class SpPacker {
 public:
  // Worst-case packed size of n input bytes.
  static size_t MaxPackedSize(size_t n) { return n + 2 + 2 * ((n + 2047) / 2048); }

  // Appends the packed form of input to out.
  static void Pack(std::span<const uint8_t> input, std::vector<uint8_t>& out);
  // Unpacked size of a packed input, or an error when it is malformed. Nothing is allocated.
  static SpUnpackResult UnpackedSize(std::span<const uint8_t> input, size_t& size);
  // Replaces out with the unpacked form (a multiple of 8 bytes).
  static SpUnpackResult Unpack(std::span<const uint8_t> input, std::vector<uint8_t>& out);

  // Packs the input stream's content into output at its position.
  static void Pack(const SpStream& input, SpStream& output);
  static void Pack(std::span<const uint8_t> content, SpStream& output);
  // Unpacks the input stream's bytes from its position to its tail into a stream taken from
  // SpStreamCache; null (and logged) when the input is malformed.
  static std::unique_ptr<SpStream> Unpack(const SpStream& input);
  // The same into output, replacing its content; false (and logged) when malformed.
  static bool Unpack(const SpStream& input, SpStream& output);
};
