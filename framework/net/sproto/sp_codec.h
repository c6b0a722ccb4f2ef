#pragma once
// SpCodec: sproto encoding and decoding of a struct type against an SpObject table.
// Stateless beyond its manager, so one codec may encode on one thread and decode on another.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/net/sproto/sp_object.h"
#include "framework/net/sproto/sp_stream.h"
#include "framework/net/sproto/sp_type.h"

struct [[nodiscard]] SpEncodeResult {
  bool ok = false;
  bool overflow = false;  // the output was too small; size is what it needs
  size_t size = 0;  // bytes written (or needed)
  std::string error;  // set when the object does not fit the type
};

struct [[nodiscard]] SpDecodeResult {
  bool ok = false;
  size_t used = 0;  // bytes of the input the struct took (trailing bytes are not read)
  std::string error;
};

class SpCodec {
 public:
  // Largest encoding that is retried into a bigger stream after an overflow.
  static constexpr int MAX_SIZE = 1000000;
  // Deepest struct nesting encoded or decoded; deeper input is an error, not a stack overflow.
  static constexpr int MAX_DEPTH = 64;

  explicit SpCodec(const SpTypeManager* manager) : m_manager(manager) {}

  // Writes at the stream's position, within its capacity; never grows it. On success the
  // position and tail move past the encoding; on overflow the position is set past the
  // capacity (IsOverflow) and result.size tells the size needed.
  SpEncodeResult Encode(const SpType& type, const SpObject& obj, SpStream& stream) const;
  SpEncodeResult Encode(std::string_view typeName, const SpObject& obj, SpStream& stream) const;
  // Decodes from the stream's position up to its tail and moves the position past the struct.
  SpDecodeResult Decode(const SpType& type, SpStream& stream, SpObject& out) const;
  SpDecodeResult Decode(std::string_view typeName, SpStream& stream, SpObject& out) const;

  // Writes into out[0, capacity); size is the full encoding size even when it did not fit.
  static SpEncodeResult EncodeTo(const SpType& type, const SpObject& obj, uint8_t* out, size_t capacity);
  // Appends the encoding to out.
  static SpEncodeResult EncodeAppend(const SpType& type, const SpObject& obj, std::vector<uint8_t>& out);
  static SpDecodeResult DecodeFrom(const SpType& type, std::span<const uint8_t> input, SpObject& out);

 private:
  const SpTypeManager* m_manager;
};
