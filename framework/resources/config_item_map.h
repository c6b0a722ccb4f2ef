#pragma once
// The rows of a config table by key, iterated in the order of their first appearance. Tables
// run to tens of thousands of rows, so rows live in blocks rather than one allocation each,
// and the key index is one flat array, filled once the rows are in: its slots are scattered
// over more memory than the caches hold, and filling them in one pass lets each lookup start
// well before it is needed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/short_text.h"

template <class T>
class ConfigItemMap {
 public:
  struct Entry {
    std::string key;
    T* item;
  };

  // Rows kept since the last IndexKept are not found yet.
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

  // Room for `rows` more rows.
  void Reserve(size_t rows) {
    m_entries.reserve(m_entries.size() + rows);
    m_hashes.reserve(m_hashes.size() + rows);
    m_blocks.reserve((m_rows + rows) / ROWS_PER_BLOCK + 1);
  }

  // The loader's steps: each row is staged (constructed at the end), then kept under its key
  // or dropped; once the rows are in, IndexKept indexes them. Only one row is staged at a time.
  T& Stage() {
    // For overwrite: the storage is not zeroed, since each row is constructed as it is staged.
    if (m_rows / ROWS_PER_BLOCK == m_blocks.size()) m_blocks.push_back(std::make_unique_for_overwrite<Block>());
    return m_blocks.back()->Construct(m_rows % ROWS_PER_BLOCK);
  }
  void KeepStaged(std::string&& key) {
    // Made in place, so the key is moved once.
    Entry& entry = m_entries.emplace_back();
    entry.key = std::move(key);
    entry.item = m_blocks.back()->Row(m_rows % ROWS_PER_BLOCK);
    ++m_rows;
  }
  void DropStaged() { m_blocks.back()->DestroyLast(); }

  // Indexes the rows kept since the last call, in order. A row whose key an earlier row holds
  // leaves the map, after onRepeat(i, key) with i its place among those rows; it stays
  // constructed, unseen, until the map goes.
  template <class OnRepeat>
  void IndexKept(OnRepeat&& onRepeat) {
    const size_t first = m_indexed;
    const size_t count = m_entries.size();
    if (count * 2 > m_slots.size()) {
      size_t slots = 16;
      while (slots < count * 2) slots *= 2;
      Rehash(slots);
    }
    // Hashed here rather than as each row is kept: a key just written byte by byte and read back
    // a word at a time stalls the store buffer.
    for (size_t i = first; i < count; ++i) m_hashes.push_back(Hash(m_entries[i].key));
    const size_t mask = m_slots.size() - 1;
    std::vector<size_t> repeats;
    for (size_t i = first; i < count; ++i) {
      if (i + PREFETCH_AHEAD < count) __builtin_prefetch(&m_slots[m_hashes[i + PREFETCH_AHEAD] & mask], 1);
      Slot& slot = m_slots[SlotOf(m_entries[i].key, m_hashes[i])];
      if (slot.position != 0) {
        repeats.push_back(i);
        continue;
      }
      slot = {m_hashes[i], static_cast<uint32_t>(i + 1)};
    }
    if (!repeats.empty()) {
      for (size_t i : repeats) onRepeat(i - first, std::as_const(m_entries[i].key));
      RemoveEntries(repeats);
    }
    m_indexed = m_entries.size();
  }

 private:
  static constexpr size_t ROWS_PER_BLOCK = std::max<size_t>(16, 16384 / sizeof(T));
  // Rows whose slot is fetched ahead of the one being indexed: enough to cover a memory fetch.
  static constexpr size_t PREFETCH_AHEAD = 16;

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

  static uint32_t Hash(std::string_view key) { return static_cast<uint32_t>(engine::HashShortText(key)); }

  // The slot holding key, else the free slot where it belongs; the table must not be empty.
  size_t SlotOf(std::string_view key, uint32_t hash) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = m_slots[i];
      if (slot.position == 0 || (slot.hash == hash && engine::SameText(m_entries[slot.position - 1].key, key))) return i;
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

  // Drops the entries at the sorted positions `gone` and renumbers the index to match.
  void RemoveEntries(const std::vector<size_t>& gone) {
    size_t kept = gone.front();
    for (size_t i = gone.front(), next = 0; i < m_entries.size(); ++i) {
      if (next < gone.size() && gone[next] == i) {
        ++next;
        continue;
      }
      m_entries[kept] = std::move(m_entries[i]);
      m_hashes[kept] = m_hashes[i];
      ++kept;
    }
    m_entries.resize(kept);
    m_hashes.resize(kept);
    for (Slot& slot : m_slots) {
      if (slot.position == 0) continue;
      size_t before = static_cast<size_t>(std::lower_bound(gone.begin(), gone.end(), slot.position - 1) - gone.begin());
      slot.position -= static_cast<uint32_t>(before);
    }
  }

  std::vector<std::unique_ptr<Block>> m_blocks;
  size_t m_rows = 0;  // constructed and kept, dropped repeats among them
  std::vector<Entry> m_entries;
  std::vector<uint32_t> m_hashes;  // of the indexed entries' keys
  size_t m_indexed = 0;            // entries in the index
  std::vector<Slot> m_slots;
};
