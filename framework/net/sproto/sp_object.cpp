#include "framework/net/sproto/sp_object.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "framework/net/sproto/sp_log.h"
#include "framework/net/sproto/sp_pool.h"

namespace {

const std::shared_ptr<const SpObject::Keys>& EmptyKeys() {
  static const auto* keys = new std::shared_ptr<const SpObject::Keys>(std::make_shared<SpObject::Keys>());
  return *keys;
}

template <typename T, typename... Args>
T* NewInPool(Args&&... args) {
  void* block = SpPool::Allocate(sizeof(T));
  try {
    return new (block) T(std::forward<Args>(args)...);
  } catch (...) {
    SpPool::Free(block, sizeof(T));
    throw;
  }
}

template <typename T>
void DeleteInPool(T* object) noexcept {
  object->~T();
  SpPool::Free(object, sizeof(T));
}

}  // namespace

// ---- SpDict ----

SpDict::SpDict(std::shared_ptr<const SpObject::Keys> keys) : m_keys(keys ? std::move(keys) : EmptyKeys()) {
  size_t count = m_keys->size();
  m_values = static_cast<SpObject*>(SpPool::Allocate(std::max<size_t>(count, 1) * sizeof(SpObject)));
  for (size_t i = 0; i < count; ++i) new (&m_values[i]) SpObject();
}

SpDict::SpDict(const SpDict& other) : SpDict(other.m_keys) {
  for (size_t i = 0; i < m_keys->size(); ++i) m_values[i] = other.m_values[i];
}

SpDict::~SpDict() {
  size_t count = m_keys->size();
  for (size_t i = 0; i < count; ++i) m_values[i].~SpObject();
  SpPool::Free(m_values, std::max<size_t>(count, 1) * sizeof(SpObject));
}

int SpDict::IndexOf(std::string_view key) const {
  const auto& keys = *m_keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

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
  if (index >= 0) m_values[static_cast<size_t>(index)] = SpObject();
}

size_t SpDict::Count() const {
  size_t count = 0;
  for (size_t i = 0; i < m_keys->size(); ++i) count += m_values[i].IsNull() ? 0 : 1;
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

SpArray::SpArray(const SpArray& other) {
  Reserve(other.m_count, other.m_layout);
  if (m_layout == Layout::Objects) {
    auto* items = static_cast<SpObject*>(m_data);
    for (const SpObject& item : other.Objects()) new (&items[m_count++]) SpObject(item);
  } else if (other.m_count) {
    std::memcpy(m_data, other.m_data, other.m_count * ElementSize(m_layout));
    m_count = other.m_count;
  }
}

SpArray::~SpArray() { Clear(); }

void SpArray::Clear() noexcept {
  if (m_layout == Layout::Objects) {
    auto* items = static_cast<SpObject*>(m_data);
    for (uint32_t i = 0; i < m_count; ++i) items[i].~SpObject();
  }
  if (m_data) SpPool::Free(m_data, m_capacity * ElementSize(m_layout));
  m_data = nullptr;
  m_count = m_capacity = 0;
}

// SpObject is relocated by copying its bytes: it holds no pointer into itself.
void SpArray::Grow(size_t count) {
  if (count <= m_capacity) return;
  if (count > std::numeric_limits<uint32_t>::max()) throw std::length_error("sproto array too long");
  size_t capacity = std::max<size_t>(count, std::max<size_t>(m_capacity * 2, 4));
  size_t elementSize = ElementSize(m_layout);
  capacity = std::min<size_t>(SpPool::BlockSize(capacity * elementSize) / elementSize, std::numeric_limits<uint32_t>::max());
  void* data = SpPool::Allocate(capacity * elementSize);
  if (m_count) std::memcpy(data, m_data, m_count * elementSize);
  if (m_data) SpPool::Free(m_data, m_capacity * elementSize);
  m_data = data;
  m_capacity = static_cast<uint32_t>(capacity);
}

void SpArray::Reserve(size_t count, Layout layout) {
  if (m_count == 0 && m_layout != layout) {
    Clear();
    m_layout = layout;
  }
  Grow(count);
}

void SpArray::Unpack() {
  if (m_layout == Layout::Objects) return;
  size_t capacity = SpPool::BlockSize(std::max<size_t>(m_capacity, 4) * sizeof(SpObject)) / sizeof(SpObject);
  auto* items = static_cast<SpObject*>(SpPool::Allocate(capacity * sizeof(SpObject)));
  for (uint32_t i = 0; i < m_count; ++i) new (&items[i]) SpObject(At(i));
  if (m_data) SpPool::Free(m_data, m_capacity * ElementSize(m_layout));
  m_data = items;
  m_capacity = static_cast<uint32_t>(capacity);
  m_layout = Layout::Objects;
}

std::span<int64_t> SpArray::ResizeIntegers(size_t count) {
  Clear();
  m_layout = Layout::Integers;
  Grow(count);
  m_count = static_cast<uint32_t>(count);
  return {static_cast<int64_t*>(m_data), count};
}

std::span<uint8_t> SpArray::ResizeBooleans(size_t count) {
  Clear();
  m_layout = Layout::Booleans;
  Grow(count);
  m_count = static_cast<uint32_t>(count);
  return {static_cast<uint8_t*>(m_data), count};
}

void SpArray::Append(SpObject value) {
  // An integer packs only when unpacking gives back its own type (Int in range, Long beyond).
  bool packsAsInteger = value.IsInteger() && SpObject::FromInteger(value.mValue.integer).Type() == value.Type();
  if (m_count == 0) {
    Layout wanted = packsAsInteger ? Layout::Integers : value.IsBoolean() ? Layout::Booleans : Layout::Objects;
    if (wanted != m_layout) {
      size_t capacity = m_capacity;
      Reserve(capacity, wanted);
    }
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

const SpObject* SpArray::ObjectAt(size_t index) const {
  return m_layout == Layout::Objects && index < m_count ? &static_cast<const SpObject*>(m_data)[index] : nullptr;
}

SpObject* SpArray::ObjectAt(size_t index) {
  return m_layout == Layout::Objects && index < m_count ? &static_cast<SpObject*>(m_data)[index] : nullptr;
}

std::span<const int64_t> SpArray::Integers() const {
  if (m_layout != Layout::Integers || m_count == 0) return {};
  return {static_cast<const int64_t*>(m_data), m_count};
}

std::span<const uint8_t> SpArray::Booleans() const {
  if (m_layout != Layout::Booleans || m_count == 0) return {};
  return {static_cast<const uint8_t*>(m_data), m_count};
}

std::span<const SpObject> SpArray::Objects() const {
  if (m_layout != Layout::Objects || m_count == 0) return {};
  return {static_cast<const SpObject*>(m_data), m_count};
}

// ---- SpObject ----

SpObject::SpObject(ArgType type, std::initializer_list<SpObject> args) {
  mValue.integer = 0;
  // Built in a local, which frees what it holds if a key turns out not to be text.
  SpObject built;
  if (type == ArgType::Table) {
    built.MakeTable();
    const SpObject* it = args.begin();
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
      if (!it[i].IsString()) throw std::invalid_argument("SpObject table key is not text");
      built.Insert(it[i].AsString(), it[i + 1]);
    }
  } else if (type == ArgType::Array) {
    built.MakeArray();
    for (const SpObject& item : args) built.mValue.array->Append(item);
  }
  *this = std::move(built);
}

void SpObject::SetText(ArgType type, const char* data, size_t size) {
  mType = type;
  if (size <= SHORT_TEXT) {
    m_aux = static_cast<uint8_t>(size);
    if (size) std::memcpy(mValue.shortText, data, size);
    return;
  }
  auto* text = static_cast<LongText*>(SpPool::Allocate(sizeof(LongText) + size));
  text->size = size;
  std::memcpy(text->Data(), data, size);
  mValue.text = text;
  m_aux = HEAP_TEXT;
}

SpObject SpObject::FromBytes(std::span<const uint8_t> bytes) {
  return FromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

SpObject SpObject::FromBytes(std::string_view bytes) {
  SpObject object;
  object.SetText(ArgType::Bytes, bytes.data(), bytes.size());
  return object;
}

SpObject SpObject::CreateWithKeys(std::shared_ptr<const Keys> keys) {
  SpObject object;
  object.mValue.dict = NewInPool<SpDict>(std::move(keys));
  object.mType = ArgType::Table;
  object.m_aux = DICT_TABLE;
  return object;
}

SpObject SpObject::CreateArray() {
  SpObject object;
  object.MakeArray();
  return object;
}

void SpObject::Release() noexcept {
  switch (mType) {
    case ArgType::String:
    case ArgType::Bytes: SpPool::Free(mValue.text, sizeof(LongText) + mValue.text->size); break;
    case ArgType::Array: DeleteInPool(mValue.array); break;
    case ArgType::Table:
      if (m_aux == DICT_TABLE) DeleteInPool(mValue.dict);
      else delete mValue.map;
      break;
    default: break;
  }
  mType = ArgType::Null;
}

SpObject::SpObject(const SpObject& other) : mType(other.mType), m_aux(other.m_aux) {
  switch (mType) {
    case ArgType::String:
    case ArgType::Bytes:
      if (m_aux == HEAP_TEXT) {
        mType = ArgType::Null;
        SetText(other.mType, other.mValue.text->Data(), other.mValue.text->size);
        return;
      }
      break;
    case ArgType::Array: mValue.array = NewInPool<SpArray>(*other.mValue.array); return;
    case ArgType::Table:
      if (m_aux == DICT_TABLE) mValue.dict = NewInPool<SpDict>(*other.mValue.dict);
      else mValue.map = new Map(*other.mValue.map);
      return;
    default: break;
  }
  std::memcpy(&mValue, &other.mValue, sizeof mValue);
}

SpObject& SpObject::operator=(const SpObject& other) {
  if (this != &other) *this = SpObject(other);
  return *this;
}

void SpObject::MakeTable() {
  if (mType == ArgType::Table) return;
  if (OwnsBlock()) Release();
  mValue.map = new Map();
  mType = ArgType::Table;
  m_aux = 0;
}

void SpObject::MakeArray() {
  if (mType == ArgType::Array) return;
  if (OwnsBlock()) Release();
  mValue.array = NewInPool<SpArray>();
  mType = ArgType::Array;
}

void SpObject::Insert(std::string_view key, SpObject value) {
  MakeTable();
  if (m_aux == DICT_TABLE) {
    mValue.dict->Set(key, std::move(value));
    return;
  }
  auto it = mValue.map->find(key);
  if (it != mValue.map->end()) {
    it->second = std::move(value);
  } else {
    mValue.map->emplace(std::string(key), std::move(value));
  }
}

void SpObject::Append(SpObject value) {
  MakeArray();
  mValue.array->Append(std::move(value));
}

void SpObject::Remove(std::string_view key) {
  if (mType != ArgType::Table) return;
  if (m_aux == DICT_TABLE) {
    mValue.dict->Remove(key);
  } else if (auto it = mValue.map->find(key); it != mValue.map->end()) {
    mValue.map->erase(it);
  }
}

const SpObject* SpObject::Get(std::string_view key) const& {
  if (mType != ArgType::Table) return nullptr;
  if (m_aux == DICT_TABLE) return mValue.dict->Get(key);
  auto it = mValue.map->find(key);
  return it == mValue.map->end() ? nullptr : &it->second;
}

SpObject* SpObject::Get(std::string_view key) & {
  return const_cast<SpObject*>(static_cast<const SpObject*>(this)->Get(key));
}

SpObject SpObject::At(size_t index) const { return mType == ArgType::Array ? mValue.array->At(index) : SpObject(); }

size_t SpObject::Count() const {
  if (mType == ArgType::Array) return mValue.array->Count();
  if (mType != ArgType::Table) return 0;
  return m_aux == DICT_TABLE ? mValue.dict->Count() : mValue.map->size();
}

void SpObject::LogMisuse(const char* text) { SpLogError(text); }

std::span<const uint8_t> SpObject::AsBytes() const {
  if (mType != ArgType::String && mType != ArgType::Bytes) return {};
  std::string_view text = AsString();
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

const SpObject::Map* SpObject::AsTable() const {
  return mType == ArgType::Table && m_aux != DICT_TABLE ? mValue.map : nullptr;
}

namespace {

const SpObject* Lookup(const SpObject* spObj, std::string_view key, const char* errorText, bool logNull) {
  const SpObject* value = spObj ? spObj->Get(key) : nullptr;
  if (!value && logNull) SpLogError(std::string(errorText) + std::string(key));
  return value;
}

}  // namespace

int SpObject::AsInt(const SpObject* spObj, std::string_view key, int defaultValue, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsInt Error, key: ", logNull);
  return value ? value->AsInt() : defaultValue;
}

int64_t SpObject::AsLong(const SpObject* spObj, std::string_view key, int64_t defaultValue, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsLong Error, key: ", logNull);
  return value ? value->AsLong() : defaultValue;
}

std::string SpObject::AsString(const SpObject* spObj, std::string_view key, std::string defaultValue, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsString Error, key: ", logNull);
  return value ? std::string(value->AsString()) : defaultValue;
}

bool SpObject::AsBoolean(const SpObject* spObj, std::string_view key, bool defaultValue, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsBoolean Error, key: ", logNull);
  return value ? value->AsBoolean() : defaultValue;
}

const SpArray* SpObject::AsArray(const SpObject* spObj, std::string_view key, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsArray Error, key: ", logNull);
  return value ? value->AsArray() : nullptr;
}

bool SpObject::operator==(const SpObject& other) const {
  if (mType != other.mType) return false;
  switch (mType) {
    case ArgType::Null: return true;
    case ArgType::Boolean:
    case ArgType::Int:
    case ArgType::Long: return mValue.integer == other.mValue.integer;
    case ArgType::Double: {
      double mine = mValue.real;
      double theirs = other.mValue.real;
      return mine == theirs || (mine != mine && theirs != theirs);
    }
    case ArgType::String:
    case ArgType::Bytes: return AsString() == other.AsString();
    case ArgType::Array: {
      const SpArray& mine = *mValue.array;
      const SpArray& theirs = *other.mValue.array;
      if (mine.Count() != theirs.Count()) return false;
      if (mine.GetLayout() == theirs.GetLayout()) {
        if (mine.GetLayout() == SpArray::Layout::Integers) return std::ranges::equal(mine.Integers(), theirs.Integers());
        if (mine.GetLayout() == SpArray::Layout::Booleans) return std::ranges::equal(mine.Booleans(), theirs.Booleans());
      }
      for (size_t i = 0; i < mine.Count(); ++i) {
        const SpObject* a = mine.ObjectAt(i);
        const SpObject* b = theirs.ObjectAt(i);
        if (!(a && b ? *a == *b : mine.At(i) == theirs.At(i))) return false;
      }
      return true;
    }
    case ArgType::Table: {
      if (Count() != other.Count()) return false;
      bool equal = true;
      ForEachEntry([&](std::string_view key, const SpObject& value) {
        const SpObject* theirs = other.Get(key);
        if (!theirs || !(*theirs == value)) equal = false;
      });
      return equal;
    }
  }
  return false;
}
