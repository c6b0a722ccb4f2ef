#pragma once
// SpProtocolIndex: a schema's protocols by name and by tag in open-addressed arrays, for the
// lookups every request and response makes. The schema's own indexes are ordered maps, a
// comparison per level; these are a hash, one probe and one comparison. Immutable once
// built, so it may be read from several threads at once; it points into the manager it was
// built from, which must outlive it.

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
    while (capacity < manager.Protocols().size() * 2) capacity *= 2;
    m_byName.assign(capacity, Slot{});
    m_byTag.assign(capacity, Slot{});
    m_mask = capacity - 1;
    for (const auto& protocol : manager.Protocols()) {
      Insert(m_byName, HashName(protocol->Name), protocol.get());
      Insert(m_byTag, HashTag(protocol->Tag), protocol.get());
    }
  }

  // Null when no protocol has that name or tag (or the index is empty).
  const SpProtocol* Find(std::string_view name) const {
    if (m_byName.empty()) return nullptr;
    uint64_t hash = HashName(name);
    for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
      const Slot& slot = m_byName[i];
      if (!slot.protocol) return nullptr;
      if (slot.hash == hash && SameName(slot.protocol->Name, name)) return slot.protocol;
    }
  }
  const SpProtocol* FindByTag(int tag) const {
    if (m_byTag.empty()) return nullptr;
    uint64_t hash = HashTag(tag);
    for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
      const Slot& slot = m_byTag[i];
      if (!slot.protocol) return nullptr;
      if (slot.protocol->Tag == tag) return slot.protocol;
    }
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    const SpProtocol* protocol = nullptr;  // null marks an empty slot
  };

  void Insert(std::vector<Slot>& slots, uint64_t hash, const SpProtocol* protocol) {
    size_t i = hash & m_mask;
    while (slots[i].protocol) i = (i + 1) & m_mask;
    slots[i] = {hash, protocol};
  }

  static uint64_t Mix(uint64_t h) {
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 31);
  }
  static uint64_t HashTag(int tag) { return Mix(static_cast<uint64_t>(static_cast<uint32_t>(tag)) + 0x9e3779b97f4a7c15ULL); }
  // Names are short: up to 16 bytes are read as two (overlapping) words, so hashing and
  // comparing take a few instructions and no loop; longer names fold in 8 bytes a step.
  static uint64_t HashName(std::string_view name) {
    uint64_t a = 0, b = 0;
    Words(name, a, b);
    uint64_t h = Mix(0x9e3779b97f4a7c15ULL ^ name.size() ^ a);
    h = Mix(h ^ b);
    for (size_t at = 16; at < name.size(); at += 8) h = Mix(h ^ Load8(name.data() + std::min(at, name.size() - 8)));
    return h;
  }
  static bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() > 16) return a == b;
    uint64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    Words(a, a0, a1);
    Words(b, b0, b1);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  // The first and the last word of the name's first 16 bytes (the last of 16 or fewer).
  static void Words(std::string_view name, uint64_t& first, uint64_t& last) {
    const char* p = name.data();
    size_t n = name.size();
    if (n >= 8) {
      first = Load8(p);
      last = Load8(p + std::min<size_t>(n, 16) - 8);
    } else if (n >= 4) {
      first = Load4(p);
      last = Load4(p + n - 4);
    } else if (n > 0) {
      first = static_cast<unsigned char>(p[0]) | static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
              static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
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

  std::vector<Slot> m_byName;
  std::vector<Slot> m_byTag;
  size_t m_mask = 0;
};
