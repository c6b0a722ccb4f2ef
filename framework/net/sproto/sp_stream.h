#pragma once
// SpStream: a byte buffer with a content window [mOffset, mTail) and a read/write position.
// Writes grow the buffer as needed (see CanWrite); reads never pass the tail.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class SpStream {
 public:
  static constexpr int DEFAULT_SIZE = 2050;

  explicit SpStream(int capacity = DEFAULT_SIZE);
  // Takes the array as the buffer: offset 0, capacity its length, empty.
  explicit SpStream(std::vector<uint8_t> bytes);
  // Content from offset to offset + tail, capacity end offset + count, position at offset.
  // Out-of-range numbers are clamped to the array.
  SpStream(std::vector<uint8_t> bytes, int offset, int count, int tail);

  const std::vector<uint8_t>& Buffer() const { return mBuffer; }
  uint8_t* Data() { return mBuffer.data(); }
  int Offset() const { return mOffset; }
  int Length() const { return mLength; }
  int Position() const { return mPosition; }
  int Tail() const { return mTail; }
  // Content bytes, offset to tail.
  std::span<const uint8_t> Content() const {
    return {mBuffer.data() + mOffset, static_cast<size_t>(mTail - mOffset)};
  }
  // Bytes from the position to the tail.
  std::span<const uint8_t> Remaining() const {
    if (mPosition >= mTail) return {};
    return {mBuffer.data() + mPosition, static_cast<size_t>(mTail - mPosition)};
  }
  bool IsOverflow() const { return mPosition > mLength; }

  // Position may be set anywhere from 0 to past mLength (an encoder marks overflow that way);
  // reads and writes at an invalid position do nothing.
  void SetPosition(int position) { mPosition = position < 0 ? 0 : position; }
  void SetTail(int tail) { mTail = std::clamp(tail, mOffset, mLength); }
  void Rewind() { mPosition = mOffset; }
  // Empty again: position and tail back to the offset.
  void Reset() { mPosition = mTail = mOffset; }

  // Makes room for n more bytes at the position; false (and logged) when it cannot.
  bool CanWrite(size_t n);

  void Write(uint8_t value);
  void Write(int16_t value);
  void Write(int32_t value);
  void Write(int64_t value);
  void Write(std::span<const uint8_t> bytes);
  void Write(const uint8_t* bytes, size_t offset, size_t length);

  // Reads past the tail give 0 (and move nothing).
  uint8_t ReadByte();
  bool ReadBoolean();
  int16_t ReadInt16();
  uint16_t ReadUInt16();
  int32_t ReadInt32();
  int64_t ReadInt64();
  std::vector<uint8_t> ReadBytes(size_t count);
  // Copies up to length bytes into bytes[offset...]; returns the count read, 0 at the end.
  size_t Read(uint8_t* bytes, size_t offset, size_t length);

 private:
  bool ReadRaw(void* out, size_t n);

  std::vector<uint8_t> mBuffer;
  int mOffset = 0;
  int mLength = 0;
  int mPosition = 0;
  int mTail = 0;
};
