/*
 * Holds the larger operations of the dynamic value: building, deep copying, changing, reading by
 * key and comparing. mType tells which union member is live, and m_aux refines it for text (inline
 * or heap) and tables (map or SpDict), so the code branches on these before it touches mValue.
 * Insert and Append first turn the object into a table or array, discarding any other content,
 * then pass the value to the map, SpDict or SpArray. The static accessors share one lookup that
 * covers a null object, a non-table and a missing key alike.
 */
#include "framework/net/sproto/sp_object.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "framework/net/sproto/sp_log.h"
#include "framework/net/sproto/sp_pool.h"

// ---- SpObject ----

SpObject::SpObject(ArgType type, std::initializer_list<SpObject> args) {
  mValue.integer = 0;
  // Built in a local, which frees what it holds if a key turns out not to be text.
  SpObject built;
  if (type == ArgType::Table) {
    built.MakeTable();
    const SpObject* it = args.begin();
    // With five arguments, i takes 0 and 2 and the fifth is skipped. A repeated key keeps its last
    // value, since Insert overwrites.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
      if (!it[i].IsString()) throw std::invalid_argument("SpObject table key is not text");
      built.Insert(it[i].AsString(), it[i + 1]);
    }
  } else if (type == ArgType::Array) {
    // Room for the widest layout: three Ints reserve 72 bytes, and when the first Append switches
    // to Integers the same block still holds them all.
    built = CreateArray(SpArrayLayout::Objects, args.size());
    for (const SpObject& item : args) built.mValue.array->Append(item);
  }
  *this = std::move(built);
}

// Takes text over SHORT_TEXT: 16 bytes stay inline, 17 come here. Size and characters share one
// block, and Release computes the size to free from text->size, so that field must not change
// afterwards.
void SpObject::SetLongText(const char* data, size_t size) {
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

// Never deleted, so the list stays valid for objects used while statics are being destroyed at
// exit.
const std::shared_ptr<const SpObject::Keys>& SpObject::EmptyKeys() {
  static const auto* keys = new std::shared_ptr<const Keys>(std::make_shared<Keys>());
  return *keys;
}

SpObject SpObject::CreateArray(SpArrayLayout layout, size_t capacity) {
  SpObject object;
  object.mValue.array = SpArray::Create(layout, capacity);
  // Set only after Create succeeds; until then the object is Null and its destructor has nothing
  // to free.
  object.mType = ArgType::Array;
  return object;
}

// If a clone throws, this constructor fails and the destructor does not run, so the copied type
// and m_aux never lead to a free of a block that was not made.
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
    case ArgType::Array: mValue.array = SpArray::Clone(*other.mValue.array); return;
    case ArgType::Table:
      if (m_aux == DICT_TABLE) mValue.dict = SpDict::Clone(*other.mValue.dict);
      else mValue.map = new Map(*other.mValue.map);
      return;
    default: break;
  }
  // Copies the whole union rather than one member, because inline text may fill all 16 bytes.
  std::memcpy(&mValue, &other.mValue, sizeof mValue);
}

SpObject& SpObject::operator=(const SpObject& other) {
  // The copy is finished before the old content is released, so a failed copy leaves this object
  // unchanged, and assigning a value from inside this very object works.
  if (this != &other) *this = SpObject(other);
  return *this;
}

void SpObject::MakeTable() {
  if (mType == ArgType::Table) return;
  if (OwnsBlock()) Release();
  mValue.map = new Map();
  mType = ArgType::Table;
  // Needed because m_aux may still hold an inline text length: a one-character text leaves 1,
  // which equals DICT_TABLE and would make the map be read as an SpDict.
  m_aux = 0;
}

// m_aux may keep its old value here, since it has no meaning for arrays.
void SpObject::MakeArray() {
  if (mType == ArgType::Array) return;
  if (OwnsBlock()) Release();
  mValue.array = SpArray::Create(SpArrayLayout::Objects, 0);
  mType = ArgType::Array;
}

void SpObject::Insert(std::string_view key, SpObject value) {
  MakeTable();
  if (m_aux == DICT_TABLE) {
    mValue.dict->Set(key, std::move(value));
    return;
  }
  // The map's transparent comparison finds the key without building a std::string; one is made
  // only for a new entry.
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
  // The cast is sound because this overload is called only on a non-const object.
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
  // Checked here so that a wrong type gives an empty span quietly; AsString would log an error.
  if (mType != ArgType::String && mType != ArgType::Bytes) return {};
  std::string_view text = AsString();
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// nullptr for an SpDict table too, so code that must handle both kinds should use Get or
// ForEachEntry.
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

// defaultValue stands in only for a missing value. One of another type, Long included, goes
// through the member AsInt, which logs regardless of logNull and gives 0: with default 7, a
// missing key gives 7 and a text gives 0.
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
  // Returned as an owned string, so it outlives the object the view points into.
  return value ? std::string(value->AsString()) : defaultValue;
}

bool SpObject::AsBoolean(const SpObject* spObj, std::string_view key, bool defaultValue, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsBoolean Error, key: ", logNull);
  return value ? value->AsBoolean() : defaultValue;
}

// A value that is not an array gives nullptr without a log, even with logNull set. The array still
// belongs to spObj.
const SpArray* SpObject::AsArray(const SpObject* spObj, std::string_view key, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsArray Error, key: ", logNull);
  return value ? value->AsArray() : nullptr;
}

bool SpObject::operator==(const SpObject& other) const {
  // Int 5 and Long 5 therefore differ, as do a String and a Bytes with the same content.
  if (mType != other.mType) return false;
  switch (mType) {
    case ArgType::Null: return true;
    case ArgType::Boolean:
    case ArgType::Int:
    case ArgType::Long: return mValue.integer == other.mValue.integer;
    case ArgType::Double: {
      double mine = mValue.real;
      double theirs = other.mValue.real;
      // NaN counts as equal to NaN, so a copy compares equal to its source.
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
        // Also handles mixed layouts: packed 1, 2 equals an object array of Int 1 and Int 2. When
        // both sides hold real objects they are compared in place, which avoids the deep copy At
        // would make.
        if (!(a && b ? *a == *b : mine.At(i) == theirs.At(i))) return false;
      }
      return true;
    }
    case ArgType::Table: {
      // With equal counts, finding each of this table's entries in the other is enough, so a map
      // table can equal an SpDict table whatever their order.
      if (Count() != other.Count()) return false;
      bool equal = true;
      ForEachEntry([&](std::string_view key, const SpObject& value) {
        const SpObject* theirs = other.Get(key);
        // ForEachEntry cannot stop early, so a mismatch is recorded and the remaining entries are
        // still visited.
        if (!theirs || !(*theirs == value)) equal = false;
      });
      return equal;
    }
  }
  return false;
}
