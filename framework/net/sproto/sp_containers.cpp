// SpDict and SpArray: the table and array blocks behind SpObject.
#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "framework/net/sproto/sp_object.h"
#include "framework/net/sproto/sp_pool.h"

// Implements the two blocks a table or array SpObject points at: a dict with fixed keys, and an
// array that can pack integers or booleans. A dict is allocated together with its slots and an
// array with its first storage; an array that outgrows this moves its elements to a second block
// while its own address stays the same. The layout decides how m_data is read, how wide an element
// is and whether destructors run, so changes of layout go through Reset or Unpack. SpPool gets
// each block back with the byte count it was requested with, recomputed from stored fields.
static_assert(sizeof(SpDict) % alignof(SpObject) == 0, "values follow the dict");
static_assert(sizeof(SpArray) % alignof(SpObject) == 0, "storage follows the array");

// ---- SpDict ----

SpDict* SpDict::Clone(const SpDict& other) {
  SpDict* dict = Create(other.m_keys);
  try {
    // Create left every slot Null, so if a copy throws, Destroy frees just the values copied so
    // far. The key list is shared, not copied.
    for (size_t i = 0; i < other.m_size; ++i) dict->Values()[i] = other.Values()[i];
  } catch (...) {
    Destroy(dict);
    throw;
  }
  return dict;
}

// Linear search in key order; if a key is repeated, the first slot wins. No match is -1 because 0
// is a valid slot.
int SpDict::IndexOf(std::string_view key) const {
  const auto& keys = *m_keys;
  for (size_t i = 0; i < m_size; ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

// A key outside the list and a listed key whose slot is Null both give nullptr, the second through
// ValueAt.
const SpObject* SpDict::Get(std::string_view key) const {
  int index = IndexOf(key);
  return index < 0 ? nullptr : ValueAt(static_cast<size_t>(index));
}

SpObject* SpDict::Get(std::string_view key) {
  int index = IndexOf(key);
  return index < 0 ? nullptr : ValueAt(static_cast<size_t>(index));
}

void SpDict::Set(std::string_view key, SpObject value) {
  int index = IndexOf(key);
  if (index >= 0) SetAt(static_cast<size_t>(index), std::move(value));
}

void SpDict::Remove(std::string_view key) {
  int index = IndexOf(key);
  // Assigning Null frees what the slot owned; the key stays, so the indexes of the other slots do
  // not shift.
  if (index >= 0) Values()[static_cast<size_t>(index)] = SpObject();
}

// With three keys and one Null slot this gives 2, while Size() stays 3.
size_t SpDict::Count() const {
  size_t count = 0;
  for (size_t i = 0; i < m_size; ++i) count += Values()[i].IsNull() ? 0 : 1;
  return count;
}

// ---- SpArray ----

size_t SpArray::ElementSize(Layout layout) {
  switch (layout) {
    case Layout::Objects: return sizeof(SpObject);
    case Layout::Integers: return sizeof(int64_t);
    case Layout::Booleans: return 1;
  }
  return sizeof(SpObject);
}

// Capacity depends on the layout: with 24-byte objects, 48 inline bytes hold 2 objects, 6 integers
// or 48 booleans.
SpArray::SpArray(Layout layout, size_t inlineBytes) : m_data(InlineData()), m_inlineBytes(inlineBytes), m_layout(layout) {
  m_capacity = static_cast<uint32_t>(std::min<size_t>(inlineBytes / ElementSize(layout), std::numeric_limits<uint32_t>::max()));
}

SpArray* SpArray::Create(Layout layout, size_t capacity) {
  if (capacity > std::numeric_limits<uint32_t>::max()) throw std::length_error("sproto array too long");
  // Everything BlockSize grants beyond the header becomes inline storage, so the capacity can
  // exceed the one asked for.
  size_t bytes = SpPool::BlockSize(sizeof(SpArray) + capacity * ElementSize(layout));
  void* block = SpPool::Allocate(bytes);
  return new (block) SpArray(layout, bytes - sizeof(SpArray));
}

SpArray* SpArray::Clone(const SpArray& other) {
  SpArray* array = Create(other.m_layout, other.m_count);
  if (other.m_layout != Layout::Objects) {
    if (other.m_count) std::memcpy(array->m_data, other.m_data, other.m_count * ElementSize(other.m_layout));
    array->m_count = other.m_count;
    return array;
  }
  try {
    auto* items = static_cast<SpObject*>(array->m_data);
    for (const SpObject& item : other.Objects()) {
      new (&items[array->m_count]) SpObject(item);
      // Counted one by one, so that when a copy throws, Destroy runs destructors on exactly the
      // elements already built.
      ++array->m_count;
    }
  } catch (...) {
    Destroy(array);
    throw;
  }
  return array;
}

void SpArray::Destroy(SpArray* array) noexcept {
  // Must be read before the destructor ends the array's life; it equals the size Create allocated.
  size_t bytes = sizeof(SpArray) + array->m_inlineBytes;
  array->~SpArray();
  SpPool::Free(array, bytes);
}

// Leaves m_data and m_capacity untouched, even when the storage they describe was just freed. A
// caller must then repoint them, as Reset does, or be ending the array's life, as the destructor
// is.
void SpArray::Clear() noexcept {
  if (m_layout == Layout::Objects) {
    auto* items = static_cast<SpObject*>(m_data);
    for (uint32_t i = 0; i < m_count; ++i) items[i].~SpObject();
  }
  if (!StorageIsInline()) SpPool::Free(m_data, m_capacity * ElementSize(m_layout));
  m_count = 0;
}

void SpArray::Reset(Layout layout) noexcept {
  // Has to come before the layout changes: Clear needs the old one to destroy the elements and to
  // compute the size to free.
  Clear();
  m_layout = layout;
  m_data = InlineData();
  m_capacity = static_cast<uint32_t>(std::min<size_t>(m_inlineBytes / ElementSize(layout), std::numeric_limits<uint32_t>::max()));
}

// SpObject is relocated by copying its bytes: it holds no pointer into itself.
void SpArray::Grow(size_t count) {
  if (count <= m_capacity) return;
  if (count > std::numeric_limits<uint32_t>::max()) throw std::length_error("sproto array too long");
  // At least doubles, so repeated appends seldom copy: a full array of 4 asked for 5 takes 8, or
  // more if BlockSize leaves room.
  size_t capacity = std::max<size_t>(count, std::max<size_t>(size_t{m_capacity} * 2, 4));
  size_t elementSize = ElementSize(m_layout);
  capacity = std::min<size_t>(SpPool::BlockSize(capacity * elementSize) / elementSize, std::numeric_limits<uint32_t>::max());
  void* data = SpPool::Allocate(capacity * elementSize);
  if (m_count) std::memcpy(data, m_data, m_count * elementSize);
  // Frees the old storage without running destructors: the copied bytes now own the texts, arrays
  // and tables, and destroying the originals would free them twice.
  if (!StorageIsInline()) SpPool::Free(m_data, m_capacity * elementSize);
  m_data = data;
  m_capacity = static_cast<uint32_t>(capacity);
}

void SpArray::Reserve(size_t count, Layout layout) {
  // Only an empty array switches layout here; one with elements keeps its own, and count is then
  // measured in those elements.
  if (m_count == 0 && m_layout != layout) Reset(layout);
  Grow(count);
}

void SpArray::Unpack() {
  if (m_layout == Layout::Objects) return;
  size_t capacity = SpPool::BlockSize(std::max<size_t>(m_capacity, 4) * sizeof(SpObject)) / sizeof(SpObject);
  auto* items = static_cast<SpObject*>(SpPool::Allocate(capacity * sizeof(SpObject)));
  // Built in new storage because an object is wider than a packed element. At still reads by the
  // old layout, which must therefore stay set until the old block is freed.
  for (uint32_t i = 0; i < m_count; ++i) new (&items[i]) SpObject(At(i));
  if (!StorageIsInline()) SpPool::Free(m_data, m_capacity * ElementSize(m_layout));
  m_data = items;
  m_capacity = static_cast<uint32_t>(capacity);
  m_layout = Layout::Objects;
}

std::span<int64_t> SpArray::ResizeIntegers(size_t count) {
  // Drops the old elements and grown storage even when the layout already matches, so Grow has
  // nothing to copy.
  Reset(Layout::Integers);
  Grow(count);
  m_count = static_cast<uint32_t>(count);
  return {static_cast<int64_t*>(m_data), count};
}

std::span<uint8_t> SpArray::ResizeBooleans(size_t count) {
  Reset(Layout::Booleans);
  Grow(count);
  m_count = static_cast<uint32_t>(count);
  return {static_cast<uint8_t*>(m_data), count};
}

std::span<SpObject> SpArray::ResizeObjects(size_t count) {
  Reset(Layout::Objects);
  Grow(count);
  auto* items = static_cast<SpObject*>(m_data);
  for (size_t i = 0; i < count; ++i) new (&items[i]) SpObject();
  m_count = static_cast<uint32_t>(count);
  return {items, count};
}

void SpArray::Append(SpObject value) {
  // An integer packs only when unpacking gives back its own type (Int in range, Long beyond).
  bool packsAsInteger = value.IsInteger() && SpObject::FromInteger(value.mValue.integer).Type() == value.Type();
  if (m_count == 0) {
    Layout wanted = packsAsInteger ? Layout::Integers : value.IsBoolean() ? Layout::Booleans : Layout::Objects;
    // The first element picks the layout, whatever the array was created with. An Int 7 makes it
    // Integers; a Long 7 makes it Objects, as it would read back as Int.
    if (wanted != m_layout) Reset(wanted);
  }
  if (m_layout == Layout::Integers && packsAsInteger) {
    Grow(m_count + 1);
    static_cast<int64_t*>(m_data)[m_count++] = value.mValue.integer;
    return;
  }
  if (m_layout == Layout::Booleans && value.IsBoolean()) {
    Grow(m_count + 1);
    static_cast<uint8_t*>(m_data)[m_count++] = value.mValue.integer != 0;
    return;
  }
  // Reached by object arrays and by a packed array given a value that does not fit: integers 5, 6
  // followed by a text become three objects.
  Unpack();
  Grow(m_count + 1);
  new (&static_cast<SpObject*>(m_data)[m_count++]) SpObject(std::move(value));
}

SpObject SpArray::At(size_t index) const {
  if (index >= m_count) return SpObject();
  switch (m_layout) {
    case Layout::Objects: return static_cast<const SpObject*>(m_data)[index];
    case Layout::Integers: return SpObject::FromInteger(static_cast<const int64_t*>(m_data)[index]);
    case Layout::Booleans: return SpObject(static_cast<const uint8_t*>(m_data)[index] != 0);
  }
  return SpObject();
}

// The pointer leads into m_data, so a later Append, Reserve or Resize call can invalidate it.
const SpObject* SpArray::ObjectAt(size_t index) const {
  return m_layout == Layout::Objects && index < m_count ? &static_cast<const SpObject*>(m_data)[index] : nullptr;
}

SpObject* SpArray::ObjectAt(size_t index) {
  return m_layout == Layout::Objects && index < m_count ? &static_cast<SpObject*>(m_data)[index] : nullptr;
}
