#pragma once
// SpProtocolIndex: a schema's protocols by name and by tag in open-addressed arrays, for the
// lookups every request and response makes. The schema's own indexes are ordered maps, a
// comparison and a pointer chase per level; here a name of up to 16 bytes is two words,
// hashed with two multiplies and compared against a copy kept in its slot, so a lookup reads
// one slot and nothing behind it. Immutable once built, so it may be read from several
// threads at once; it points into the manager it was built from, which must outlive it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/net/sproto/sp_type.h"

class SpProtocolIndex {
 public:
  SpProtocolIndex() = default;
  explicit SpProtocolIndex(const SpTypeManager& manager) {
    size_t capacity = 8;
    m_shift = 61;
    while (capacity < manager.Protocols().size() * 2) {
      capacity *= 2;
      --m_shift;
    }
    m_byName.assign(capacity, NameSlot{});
    m_byTag.assign(capacity, nullptr);
    m_mask = capacity - 1;
    for (const auto& owned : manager.Protocols()) {
      const SpProtocol* protocol = owned.get();
      NameSlot slot{0, 0, protocol->Name.size(), protocol};
      Words(protocol->Name, slot.first, slot.last);
      size_t i = NameHome(protocol->Name, slot.first, slot.last);
      while (m_byName[i].protocol) i = (i + 1) & m_mask;
      m_byName[i] = slot;
      size_t j = TagHome(protocol->Tag);
      while (m_byTag[j]) j = (j + 1) & m_mask;
      m_byTag[j] = protocol;
    }
  }

  // Null when no protocol has that name or tag (or the index is empty).
  const SpProtocol* Find(std::string_view name) const {
    if (m_byName.empty()) return nullptr;
    uint64_t first = 0, last = 0;
    Words(name, first, last);
    for (size_t i = NameHome(name, first, last);; i = (i + 1) & m_mask) {
      const NameSlot& slot = m_byName[i];
      if (!slot.protocol) return nullptr;
      if (slot.size == name.size() && slot.first == first && slot.last == last &&
          (name.size() <= 16 || slot.protocol->Name == name)) {
        return slot.protocol;
      }
    }
  }
  const SpProtocol* FindByTag(int tag) const {
    if (m_byTag.empty()) return nullptr;
    for (size_t i = TagHome(tag);; i = (i + 1) & m_mask) {
      const SpProtocol* protocol = m_byTag[i];
      if (!protocol || protocol->Tag == tag) return protocol;
    }
  }

 private:
  // A name's first 16 bytes as two words; with its size they tell names of up to 16 bytes apart.
  struct NameSlot {
    uint64_t first = 0;
    uint64_t last = 0;
    size_t size = 0;
    const SpProtocol* protocol = nullptr;  // null marks an empty slot
  };

  static constexpr uint64_t K1 = 0x9e3779b97f4a7c15ULL;
  static constexpr uint64_t K2 = 0xc2b2ae3d27d4eb4fULL;

  // The top bits of a product depend on every bit of the multiplicand, so the slot is taken
  // from the top.
  size_t NameHome(std::string_view name, uint64_t first, uint64_t last) const {
    uint64_t h = first * K1 + last * K2 + name.size();
    for (size_t at = 16; at < name.size(); at += 8) h = (h ^ Load8(name.data() + std::min(at, name.size() - 8))) * K1;
    return static_cast<size_t>(h >> m_shift) & m_mask;
  }
  size_t TagHome(int tag) const {
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(tag)) * K1) >> m_shift) & m_mask;
  }

  // The first and the last word of the name's first 16 bytes, overlapping when it is shorter:
  // every byte of a short name is in one of them.
  static void Words(std::string_view name, uint64_t& first, uint64_t& last) {
    const char* p = name.data();
    size_t n = name.size();
    if (n >= 8) {
      first = Load8(p);
      last = Load8(p + (n < 16 ? n : 16) - 8);
    } else if (n >= 4) {
      first = Load4(p);
      last = Load4(p + n - 4);
    } else if (n > 0) {
      first = static_cast<unsigned char>(p[0]) | static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
              static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
      last = 0;
    } else {
      first = last = 0;
    }
  }
  static uint64_t Load8(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  }
  static uint64_t Load4(const char* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
  }

  std::vector<NameSlot> m_byName;
  std::vector<const SpProtocol*> m_byTag;
  size_t m_mask = 0;
  int m_shift = 61;  // 64 - log2(capacity)
};
