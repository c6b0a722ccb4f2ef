#pragma once
// The rows of a config table by key, iterated in the order of their first appearance. Tables
// run to tens of thousands of rows, so rows live in blocks rather than one allocation each,
// and the key index is one flat array.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

template <class T>
class ConfigItemMap {
 public:
  struct Entry {
    std::string key;
    T* item;
  };

  T* Find(std::string_view key) const {
    if (m_slots.empty()) return nullptr;
    const Slot& slot = m_slots[SlotOf(key, Hash(key))];
    return slot.position == 0 ? nullptr : m_entries[slot.position - 1].item;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

  // Room for `rows` rows without growing the index.
  void Reserve(size_t rows) {
    m_entries.reserve(rows);
    m_blocks.reserve(rows / ROWS_PER_BLOCK + 1);
    size_t slots = 16;
    while (slots < rows * 2) slots *= 2;
    if (slots > m_slots.size()) Rehash(slots);
  }

  // The loader's steps for one row: a fresh row is staged at the end, then kept under its key
  // or dropped. Only one row is staged at a time.
  T& Stage() {
    size_t index = m_entries.size();
    if (index / ROWS_PER_BLOCK == m_blocks.size()) m_blocks.push_back(std::make_unique<Block>());
    return m_blocks.back()->Construct(index % ROWS_PER_BLOCK);
  }
  // False, and the staged row dropped, when the key is taken; the key is kept then.
  bool KeepStaged(std::string&& key) {
    if ((m_entries.size() + 1) * 2 > m_slots.size()) Rehash(std::max<size_t>(16, m_slots.size() * 2));
    uint32_t hash = Hash(key);
    Slot& slot = m_slots[SlotOf(key, hash)];
    if (slot.position != 0) {
      DropStaged();
      return false;
    }
    slot = {hash, static_cast<uint32_t>(m_entries.size() + 1)};
    T* row = m_blocks.back()->Row(m_entries.size() % ROWS_PER_BLOCK);
    m_entries.push_back({std::move(key), row});
    return true;
  }
  void DropStaged() { m_blocks.back()->DestroyLast(); }

 private:
  static constexpr size_t ROWS_PER_BLOCK = std::max<size_t>(16, 16384 / sizeof(T));

  // Rows constructed in place, in order; destroyed with the block.
  class Block {
   public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
      while (m_used != 0) DestroyLast();
    }
    T& Construct(size_t index) {
      T* row = ::new (Row(index)) T();
      m_used = index + 1;
      return *row;
    }
    T* Row(size_t index) { return std::launder(reinterpret_cast<T*>(m_storage + index * sizeof(T))); }
    void DestroyLast() { Row(--m_used)->~T(); }

   private:
    alignas(T) std::byte m_storage[ROWS_PER_BLOCK * sizeof(T)];
    size_t m_used = 0;
  };

  // Open addressing with linear probing over a power-of-two table at most half full: the key's
  // hash and its entry's position + 1, or 0 for a free slot.
  struct Slot {
    uint32_t hash = 0;
    uint32_t position = 0;
  };

  static uint32_t Hash(std::string_view key) { return static_cast<uint32_t>(std::hash<std::string_view>{}(key)); }

  // The slot holding key, else the free slot where it belongs; the table must not be empty.
  size_t SlotOf(std::string_view key, uint32_t hash) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = m_slots[i];
      if (slot.position == 0 || (slot.hash == hash && m_entries[slot.position - 1].key == key)) return i;
    }
  }

  void Rehash(size_t slots) {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(slots, Slot{});
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.position == 0) continue;
      size_t i = slot.hash & mask;
      while (m_slots[i].position != 0) i = (i + 1) & mask;
      m_slots[i] = slot;
    }
  }

  std::vector<std::unique_ptr<Block>> m_blocks;
  std::vector<Entry> m_entries;
  std::vector<Slot> m_slots;
};
