#pragma once
// The sproto wire core shared by every value model: a bounded writer that keeps counting past
// its capacity, the slot rules for integers and booleans, integer array bodies, and a reader
// that walks one struct's slots and chunks with every length checked. The value models
// (SpObject in the codec, plain structs in benchmarks) only map fields to values.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "framework/net/sproto/sp_copy.h"

namespace spwire {

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadU64(const uint8_t* p) {
  return static_cast<uint64_t>(LoadU32(p)) | (static_cast<uint64_t>(LoadU32(p + 4)) << 32);
}

// Little-endian stores as single moves: byte-wise stores through a uint8_t pointer may alias
// anything, so the compiler would reload the writer's state after each byte.
template <typename T>
inline void StoreLE(uint8_t* p, T value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &value, sizeof value);
  } else {
    for (size_t i = 0; i < sizeof value; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

inline bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
// Slot of an integer field: the inline form, or 0 when the value needs a data chunk.
inline uint16_t IntegerSlot(int64_t v) { return v >= 0 && v <= 0x7ffe ? static_cast<uint16_t>((v + 1) * 2) : 0; }
inline uint16_t BooleanSlot(bool v) { return v ? 4 : 2; }
// The word that skips the tags between prevTag and tag (tag > prevTag + 1).
inline uint16_t SkipSlot(int tag, int prevTag) { return static_cast<uint16_t>(2 * (tag - prevTag - 1) - 1); }

// Writes while there is room and keeps counting after, so one pass yields the needed size.
class Writer {
 public:
  Writer(uint8_t* out, size_t capacity) : m_out(out), m_capacity(capacity) {}

  size_t Pos() const { return m_pos; }
  bool Fits(size_t at, size_t n) const { return at <= m_capacity && n <= m_capacity - at; }

  void Put(const void* bytes, size_t n) {
    if (Fits(m_pos, n)) {
      if (n <= 16) SpCopySmall(m_out + m_pos, bytes, n);
      else std::memcpy(m_out + m_pos, bytes, n);
    }
    m_pos += n;
  }
  void PutByte(uint8_t value) {
    if (m_pos < m_capacity) m_out[m_pos] = value;
    ++m_pos;
  }
  void PutU16(uint16_t value) { PutLE(value); }
  void PutU32(uint32_t value) { PutLE(value); }
  void PutU64(uint64_t value) { PutLE(value); }
  void PutU16s(const uint16_t* values, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      Put(values, 2 * n);
    } else {
      for (size_t i = 0; i < n; ++i) PutU16(values[i]);
    }
  }
  // Leaves n bytes to be patched later.
  void Skip(size_t n) { m_pos += n; }
  void PatchU16(size_t at, uint16_t value) {
    if (Fits(at, 2)) StoreLE(m_out + at, value);
  }
  void PatchU32(size_t at, uint32_t value) {
    if (Fits(at, 4)) StoreLE(m_out + at, value);
  }
  // Slot header of one struct: the count, then each present field's slot after the skip slot
  // its gap from the previous tag needs.
  void PutSlot(int tag, int& prevTag, uint16_t slot) {
    if (tag > prevTag + 1) PutU16(SkipSlot(tag, prevTag));
    PutU16(slot);
    prevTag = tag;
  }

  void PutIntegerChunk(int64_t v) {
    if (FitsInt32(v)) {
      // Length 4 and the value as one 8-byte word.
      PutU64(4 | (static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int32_t>(v))) << 32));
    } else {
      PutU32(8);
      PutU64(static_cast<uint64_t>(v));
    }
  }
  void PutTextChunk(const void* data, size_t size) {
    PutU32(static_cast<uint32_t>(size));
    Put(data, size);
  }
  void PutDoubleChunk(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    PutU32(8);
    PutU64(bits);
  }
  // Width byte then every element (an empty array is an empty body), inside an open chunk.
  void PutIntegerArrayBody(std::span<const int64_t> items) {
    if (items.empty()) return;
    bool wide = false;
    for (int64_t v : items) wide |= !FitsInt32(v);
    PutByte(wide ? 8 : 4);
    if (wide) {
      for (int64_t v : items) PutU64(static_cast<uint64_t>(v));
    } else {
      for (int64_t v : items) PutU32(static_cast<uint32_t>(static_cast<int32_t>(v)));
    }
  }
  // A chunk whose length is known only after its body: Begin, write the body, End.
  size_t BeginChunk() {
    size_t at = m_pos;
    PutU32(0);
    return at;
  }
  bool EndChunk(size_t at) {
    size_t length = m_pos - at - 4;
    if (length > UINT32_MAX) return false;
    PatchU32(at, static_cast<uint32_t>(length));
    return true;
  }

 private:
  template <typename T>
  void PutLE(T value) {
    if (Fits(m_pos, sizeof value)) StoreLE(m_out + m_pos, value);
    m_pos += sizeof value;
  }

  uint8_t* m_out;
  size_t m_capacity;
  size_t m_pos = 0;
};

// One field as the reader meets it: an inline value or a data chunk.
struct Field {
  int64_t tag = 0;
  bool isInline = false;
  int64_t value = 0;  // inline value (slot / 2 - 1)
  const uint8_t* chunk = nullptr;
  size_t size = 0;  // chunk length
};

// Walks one struct. Open checks the header; Next yields fields in wire order (skips applied)
// and checks every chunk against what remains. Errors leave a reason and stop the walk.
class StructReader {
 public:
  StructReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  [[gnu::always_inline]] bool Open(std::string& error) {
    if (m_size < 2) return Fail(error, TruncatedHeader(m_size));
    m_slotCount = LoadU16(m_data);
    m_dataPos = 2 + 2 * m_slotCount;
    if (m_dataPos > m_size) return Fail(error, ShortHeader(m_slotCount, m_dataPos, m_size));
    return true;
  }

  // False at the end (error empty) or on malformed input (error set). Always inlined: the
  // decoders' per-field loop is this call.
  [[gnu::always_inline]] bool Next(Field& field, std::string& error) {
    while (m_slot < m_slotCount) {
      uint16_t slot = LoadU16(m_data + 2 + 2 * m_slot++);
      ++m_tag;
      if (slot & 1) {
        m_tag += (slot - 1) / 2;
        continue;
      }
      field.tag = m_tag;
      if (slot != 0) {
        field.isInline = true;
        field.value = slot / 2 - 1;
        return true;
      }
      if (m_size - m_dataPos < 4) return Fail(error, ShortLength(m_tag));
      uint32_t length = LoadU32(m_data + m_dataPos);
      m_dataPos += 4;
      if (length > m_size - m_dataPos) return Fail(error, LongChunk(m_tag, length, m_size - m_dataPos));
      field.isInline = false;
      field.chunk = m_data + m_dataPos;
      field.size = length;
      m_dataPos += length;
      return true;
    }
    return false;
  }

  // Bytes the struct took, valid once Next has returned false without an error.
  size_t Used() const { return m_dataPos; }

 private:
  // Reasons are built out of line, so the inlined walk stays small.
  [[gnu::cold, gnu::noinline]] static bool Fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
  }
  [[gnu::cold, gnu::noinline]] static std::string TruncatedHeader(size_t size) {
    return "truncated header (" + std::to_string(size) + " bytes)";
  }
  [[gnu::cold, gnu::noinline]] static std::string ShortHeader(size_t slots, size_t needed, size_t size) {
    return std::to_string(slots) + " slots need " + std::to_string(needed) + " bytes, have " + std::to_string(size);
  }
  [[gnu::cold, gnu::noinline]] static std::string ShortLength(int64_t tag) {
    return "data chunk length of tag " + std::to_string(tag) + " cut short";
  }
  [[gnu::cold, gnu::noinline]] static std::string LongChunk(int64_t tag, uint32_t length, size_t remain) {
    return "data chunk of tag " + std::to_string(tag) + " claims " + std::to_string(length) + " bytes, " +
           std::to_string(remain) + " remain";
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_slotCount = 0;
  size_t m_slot = 0;
  size_t m_dataPos = 0;
  int64_t m_tag = -1;
};

// Elements of a string or struct array body; false with a reason when one overruns.
template <typename F>
bool ForEachChunkElement(const uint8_t* data, size_t size, std::string& error, F&& visit) {
  size_t pos = 0;
  while (pos < size) {
    if (size - pos < 4) {
      error = "array element length cut short";
      return false;
    }
    uint32_t length = LoadU32(data + pos);
    pos += 4;
    if (length > size - pos) {
      error = "array element of " + std::to_string(length) + " bytes overruns its chunk";
      return false;
    }
    if (!visit(data + pos, static_cast<size_t>(length))) return false;
    pos += length;
  }
  return true;
}

// Integer array body: the element width (4 or 8) and count; false with a reason when the
// width byte or the length is wrong. An empty body (or a width byte alone) has count 0.
inline bool IntegerArrayShape(const uint8_t* data, size_t size, bool onlyWide, size_t& width, size_t& count,
                              std::string& error) {
  width = 8;
  count = 0;
  if (size <= 1) return true;
  width = data[0];
  bool widthOk = onlyWide ? width == 8 : (width == 4 || width == 8);
  if (!widthOk || (size - 1) % width != 0) {
    error = "bad array element width " + std::to_string(width) + " for " + std::to_string(size - 1) + " bytes";
    return false;
  }
  count = (size - 1) / width;
  return true;
}

inline int64_t LoadInteger(const uint8_t* p, size_t width) {
  return width == 4 ? static_cast<int32_t>(LoadU32(p)) : static_cast<int64_t>(LoadU64(p));
}

}  // namespace spwire
