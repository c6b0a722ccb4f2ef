#pragma once
// SpProtocolIndex: a schema's protocols by name and by tag in open-addressed arrays, for the
// lookups every request and response makes. The schema's own indexes are ordered maps, a
// comparison per level; these are a hash, one probe and one comparison. Immutable once
// built, so it may be read from several threads at once; it points into the manager it was
// built from, which must outlive it.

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
  // Names are short: a few 8-byte words, each one multiply, where a byte-wise hash would take
  // one per character.
  static uint64_t HashName(std::string_view name) {
    const char* p = name.data();
    size_t n = name.size();
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
    for (; n >= 8; p += 8, n -= 8) h = Mix(h ^ Load(p, 8));
    if (n != 0) h = Mix(h ^ Load(p, n));
    return h;
  }
  // Word by word in place of a library call, which costs more than a short name's compare.
  static bool SameName(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      if (Load(a.data() + i, 8) != Load(b.data() + i, 8)) return false;
    }
    return i == n || Load(a.data() + i, n - i) == Load(b.data() + i, n - i);
  }
  static uint64_t Load(const char* p, size_t n) {
    uint64_t word = 0;
    if (n == 8) {
      std::memcpy(&word, p, 8);
      return word;
    }
    for (size_t i = 0; i < n; ++i) word |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return word;
  }

  std::vector<Slot> m_byName;
  std::vector<Slot> m_byTag;
  size_t m_mask = 0;
};
