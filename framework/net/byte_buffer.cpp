/*
 * Builds buffers either by copying checked native memory or by keeping the caller's array.
 */
#include "framework/net/byte_buffer.h"

#include <stdexcept>
#include <string>

ByteBuffer::ByteBuffer(const uint8_t* data, int len) {
  if (len < 0) throw std::invalid_argument("ByteBuffer: negative length " + std::to_string(len));
  if (!data && len > 0) throw std::invalid_argument("ByteBuffer: null data of length " + std::to_string(len));
  buffer = std::make_shared<std::vector<uint8_t>>(data, data + len);
  Length = len;
}

// buffer is declared first, so it already holds the array when Length reads its size.
ByteBuffer::ByteBuffer(Array buf) : buffer(std::move(buf)), Length(buffer ? static_cast<int>(buffer->size()) : 0) {}

ByteBuffer::ByteBuffer(Array buf, int len) : buffer(std::move(buf)), Length(len) {}
