#pragma once
// ByteBuffer: the byte container the script hands to NetworkManager::SendData. Buffers built
// from an array share that array (no copy); equality is identity of the array.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ByteBuffer {
 public:
  using Array = std::shared_ptr<std::vector<uint8_t>>;

  // Copies len bytes from native memory; std::invalid_argument for a null pointer (with a
  // positive len) or a negative len.
  ByteBuffer(const uint8_t* data, int len);
  // Keeps buf itself; Length is its size (0 for none).
  explicit ByteBuffer(Array buf);
  // Keeps buf itself; Length is len, whatever the array holds.
  ByteBuffer(Array buf, int len);

  Array buffer;
  int Length = 0;

  bool operator==(const ByteBuffer& other) const { return buffer != nullptr && buffer == other.buffer; }
  bool operator==(std::nullptr_t) const { return buffer == nullptr; }
  size_t Hash() const { return buffer ? std::hash<const void*>()(buffer.get()) : 0; }
};
