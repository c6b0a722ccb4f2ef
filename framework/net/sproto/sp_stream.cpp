/*
 * Moves raw bytes and little-endian numbers in and out of a growable buffer through one shared
 * position. The typed writes lay out their bytes and pass them to the pointer form of Write, which
 * asks CanWrite for room, copies, then advances the position. Fixed-size reads go through ReadRaw
 * and are all or nothing, while ReadBytes and Read take whatever part Remaining offers. Reading
 * back what was written needs a Rewind or SetPosition first.
 */
#include "framework/net/sproto/sp_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "framework/net/sproto/sp_log.h"

namespace {

int ClampToInt(size_t value) {
  return value > static_cast<size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                      : static_cast<int>(value);
}

}  // namespace

SpStream::SpStream(int capacity) : mBuffer(static_cast<size_t>(std::max(capacity, 0))), mLength(std::max(capacity, 0)) {}

// mLength is taken from mBuffer because the parameter is already moved from; this relies on
// mBuffer being declared before mLength. The tail stays 0, so the bytes count as capacity, not
// content.
SpStream::SpStream(std::vector<uint8_t> bytes) : mBuffer(std::move(bytes)), mLength(ClampToInt(mBuffer.size())) {}

SpStream::SpStream(std::vector<uint8_t> bytes, int offset, int count, int tail) : mBuffer(std::move(bytes)) {
  int size = ClampToInt(mBuffer.size());
  // Each bound is clamped against the earlier ones, which keeps mOffset <= mTail <= mLength. Six
  // bytes with offset 2, count 3 and tail 2 give mLength 5 and mTail 4.
  mOffset = std::clamp(offset, 0, size);
  mLength = mOffset + std::clamp(count, 0, size - mOffset);
  mTail = mOffset + std::clamp(tail, 0, mLength - mOffset);
  mPosition = mOffset;
}

bool SpStream::CanWrite(size_t n) {
  // The position may lie past mLength, so it is compared first; a negative difference would become
  // a huge size_t and pass.
  if (mPosition <= mLength && n <= static_cast<size_t>(mLength - mPosition)) return true;
  size_t oldSize = mBuffer.size();
  size_t needed = static_cast<size_t>(mPosition) + n;
  size_t grown = static_cast<size_t>(mLength) * 5 / 4;
  // Takes the larger of the exact need and a quarter more: 10 bytes at position 2045 of 2050 need
  // 2055 but get 2562.
  size_t newSize = std::max(needed, grown);
  // The copy below reads mPosition bytes from the old buffer, so a position beyond its end is
  // refused. The int limit protects the cast to mLength.
  if (static_cast<size_t>(mPosition) > oldSize || static_cast<size_t>(mPosition) > newSize ||
      newSize > static_cast<size_t>(std::numeric_limits<int>::max())) {
    SpLogError("SpStream:Error: mPosition Error: pos=" + std::to_string(mPosition) + " buf.len=" +
               std::to_string(oldSize) + " nbuf.len=" + std::to_string(newSize));
    return false;
  }
  try {
    std::vector<uint8_t> grownBuffer(newSize);
    std::memcpy(grownBuffer.data(), mBuffer.data(), static_cast<size_t>(mPosition));
    mBuffer = std::move(grownBuffer);
  } catch (const std::bad_alloc&) {
    SpLogError("SpStream:Error: allow new buffer FAIL");
    return false;
  }
  mLength = static_cast<int>(newSize);
  // Bytes after the position were not carried over.
  mTail = std::min(mTail, mPosition);
  return true;
}

void SpStream::Write(const uint8_t* bytes, size_t offset, size_t length) {
  if (length == 0 || !CanWrite(length)) return;
  std::memcpy(mBuffer.data() + mPosition, bytes + offset, length);
  mPosition += static_cast<int>(length);
  // Overwriting bytes before the tail leaves it in place; only a write that ends beyond it extends
  // the content.
  mTail = std::min(std::max(mTail, mPosition), mLength);
}

void SpStream::Write(std::span<const uint8_t> bytes) { Write(bytes.data(), 0, bytes.size()); }

void SpStream::Write(uint8_t value) { Write(&value, 0, 1); }

void SpStream::Write(int16_t value) {
  uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8)};
  Write(bytes, 0, 2);
}

void SpStream::Write(int32_t value) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  Write(bytes, 0, 4);
}

void SpStream::Write(int64_t value) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  Write(bytes, 0, 8);
}

bool SpStream::ReadRaw(void* out, size_t n) {
  // Checking the position against the tail first keeps the subtraction from going negative before
  // the cast.
  if (mPosition < 0 || mPosition > mTail || static_cast<size_t>(mTail - mPosition) < n) return false;
  std::memcpy(out, mBuffer.data() + mPosition, n);
  mPosition += static_cast<int>(n);
  return true;
}

uint8_t SpStream::ReadByte() {
  uint8_t value = 0;
  ReadRaw(&value, 1);
  return value;
}

bool SpStream::ReadBoolean() { return ReadByte() != 0; }

uint16_t SpStream::ReadUInt16() {
  uint8_t b[2] = {0, 0};
  if (!ReadRaw(b, 2)) return 0;
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int16_t SpStream::ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }

int32_t SpStream::ReadInt32() {
  uint8_t b[4] = {};
  if (!ReadRaw(b, 4)) return 0;
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | b[i];
  return static_cast<int32_t>(value);
}

int64_t SpStream::ReadInt64() {
  uint8_t b[8] = {};
  if (!ReadRaw(b, 8)) return 0;
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | b[i];
  return static_cast<int64_t>(value);
}

std::vector<uint8_t> SpStream::ReadBytes(size_t count) {
  std::span<const uint8_t> rest = Remaining();
  count = std::min(count, rest.size());
  std::vector<uint8_t> bytes(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(count));
  mPosition += static_cast<int>(count);
  return bytes;
}

size_t SpStream::Read(uint8_t* bytes, size_t offset, size_t length) {
  std::span<const uint8_t> rest = Remaining();
  size_t count = std::min(length, rest.size());
  if (count == 0) return 0;
  std::memcpy(bytes + offset, rest.data(), count);
  mPosition += static_cast<int>(count);
  return count;
}
