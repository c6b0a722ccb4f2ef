#pragma once
// SpObject: the dynamic sproto value, 24 bytes. Numbers, booleans and text of up to
// SHORT_TEXT bytes live in the object itself; longer text, arrays and tables are blocks from
// SpPool that the object owns. Tables are backed either by a map (objects built by code) or
// by an SpDict (keys fixed by a type, one slot per field in tag order: decoded objects).
// Arrays whose elements are all Int/Long integers or all booleans are stored packed.
// Copying an SpObject is a deep copy and never shares mutable state. One object is used by
// one thread at a time; distinct objects may be used on distinct threads.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/net/sproto/sp_copy.h"
#include "framework/net/sproto/sp_pool.h"

class SpDict;
class SpArray;
enum class SpArrayLayout : uint8_t { Objects, Integers, Booleans };

class SpObject {
 public:
  enum class ArgType : uint8_t { Table = 0, Array = 1, Boolean = 2, String = 3, Int = 4, Long = 5, Bytes = 6, Null = 7, Double = 8 };
  using Map = std::map<std::string, SpObject, std::less<>>;
  using Keys = std::vector<std::string>;
  static constexpr size_t SHORT_TEXT = 16;

  SpObject() { mValue.integer = 0; }
  SpObject(bool value) : mType(ArgType::Boolean) { mValue.integer = value ? 1 : 0; }
  SpObject(int value) : mType(ArgType::Int) { mValue.integer = value; }
  SpObject(int64_t value) : mType(ArgType::Long) { mValue.integer = value; }
  SpObject(double value) : mType(ArgType::Double) { mValue.real = value; }
  SpObject(const char* value) : SpObject(std::string_view(value)) {}
  SpObject(const std::string& value) : SpObject(std::string_view(value)) {}
  SpObject(std::string_view value) { SetText(ArgType::String, value.data(), value.size()); }
  // Table: args are key, value pairs (a key that is not text throws std::invalid_argument, an
  // odd last argument is ignored). Array: each arg is appended. Other types: stays Null.
  SpObject(ArgType type, std::initializer_list<SpObject> args);
  static SpObject FromBytes(std::span<const uint8_t> bytes);
  static SpObject FromBytes(std::string_view bytes);
  // Integers that fit 32 bits become Int, others Long (how the decoder builds them).
  static SpObject FromInteger(int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX ? SpObject(static_cast<int>(value)) : SpObject(value);
  }
  // A table backed by an SpDict whose keys are fixed to `keys` (none: no keys).
  static SpObject CreateWithKeys(const std::shared_ptr<const Keys>& keys);
  // An empty array with room for `capacity` elements of `layout` in the array's own block.
  static SpObject CreateArray(SpArrayLayout layout = SpArrayLayout::Objects, size_t capacity = 0);

  SpObject(const SpObject& other);
  SpObject(SpObject&& other) noexcept : mType(other.mType), m_aux(other.m_aux) {
    std::memcpy(&mValue, &other.mValue, sizeof mValue);
    other.mType = ArgType::Null;
  }
  SpObject& operator=(const SpObject& other);
  SpObject& operator=(SpObject&& other) noexcept {
    if (this != &other) {
      if (OwnsBlock()) Release();
      std::memcpy(&mValue, &other.mValue, sizeof mValue);
      mType = other.mType;
      m_aux = other.m_aux;
      other.mType = ArgType::Null;
    }
    return *this;
  }
  ~SpObject() {
    if (OwnsBlock()) Release();
  }

  ArgType Type() const { return mType; }

  // Makes the object a table if needed and sets the key (ignored on an SpDict table whose
  // keys do not include it).
  void Insert(std::string_view key, SpObject value);
  // Makes the object an array if needed and appends.
  void Append(SpObject value);
  // Removes a key (an SpDict keeps the key and forgets its value).
  void Remove(std::string_view key);

  // Table value; nullptr when absent. Not callable on a temporary, whose value would dangle.
  const SpObject* Get(std::string_view key) const&;
  SpObject* Get(std::string_view key) &;
  const SpObject* Get(std::string_view key) const&& = delete;
  // Array element `index` as a value (a copy; packed elements exist only this way); Null when
  // out of range or not an array. SpArray::ObjectAt and ForEachElement read without copying.
  SpObject At(size_t index) const;
  size_t Count() const;  // table entries with a value, or array elements

  bool IsInt() const { return mType == ArgType::Int; }
  bool IsLong() const { return mType == ArgType::Long; }
  bool IsBoolean() const { return mType == ArgType::Boolean; }
  bool IsString() const { return mType == ArgType::String; }
  bool IsBytes() const { return mType == ArgType::Bytes; }
  bool IsTable() const { return mType == ArgType::Table; }
  bool IsArray() const { return mType == ArgType::Array; }
  bool IsDouble() const { return mType == ArgType::Double; }
  bool IsNull() const { return mType == ArgType::Null; }
  bool IsInteger() const { return mType == ArgType::Int || mType == ArgType::Long; }

  // The value when the object has that type; otherwise a logged error and a default.
  int AsInt() const { return mType == ArgType::Int ? static_cast<int>(mValue.integer) : Misuse<int>("SpObject AsInt is Error"); }
  int64_t AsLong() const { return IsInteger() ? mValue.integer : Misuse<int64_t>("SpObject AsLong is Error"); }
  bool AsBoolean() const {
    return mType == ArgType::Boolean ? mValue.integer != 0 : Misuse<bool>("SpObject AsBoolean is Error");
  }
  double AsDouble() const {  // Double, Int or Long
    if (mType == ArgType::Double) return mValue.real;
    return IsInteger() ? static_cast<double>(mValue.integer) : Misuse<double>("SpObject AsDouble is Error");
  }
  // String or Bytes content; valid while the object is unchanged.
  std::string_view AsString() const {
    if (mType != ArgType::String && mType != ArgType::Bytes) return Misuse<std::string_view>("SpObject AsString is Error");
    if (m_aux == HEAP_TEXT) return {mValue.text->Data(), mValue.text->size};
    return {mValue.shortText, m_aux};
  }
  std::span<const uint8_t> AsBytes() const;  // Bytes or String content
  const Map* AsTable() const;  // map-backed tables only
  const SpDict* AsSpDict() const { return IsTable() && m_aux == DICT_TABLE ? mValue.dict : nullptr; }  // SpDict-backed tables only
  SpDict* AsSpDict() { return IsTable() && m_aux == DICT_TABLE ? mValue.dict : nullptr; }
  const SpArray* AsArray() const { return IsArray() ? mValue.array : nullptr; }
  SpArray* AsArray() { return IsArray() ? mValue.array : nullptr; }

  // spObj[key] or defaultValue (after an error naming the key when logNull).
  static int AsInt(const SpObject* spObj, std::string_view key, int defaultValue, bool logNull);
  static int64_t AsLong(const SpObject* spObj, std::string_view key, int64_t defaultValue, bool logNull);
  static std::string AsString(const SpObject* spObj, std::string_view key, std::string defaultValue, bool logNull);
  static bool AsBoolean(const SpObject* spObj, std::string_view key, bool defaultValue, bool logNull);
  static const SpArray* AsArray(const SpObject* spObj, std::string_view key, bool logNull);

  SpObject DeepClone() const { return *this; }

  // Visits table entries that hold a value: SpDict tables in key order, map tables in map order.
  template <typename F>
  void ForEachEntry(F&& visit) const;
  // Visits array elements in order; a packed element is passed as a temporary.
  template <typename F>
  void ForEachElement(F&& visit) const;

  // Same type and equal content; tables compare by their present entries.
  bool operator==(const SpObject& other) const;

 private:
  friend class SpArray;
  friend class SpDict;
  static constexpr uint8_t HEAP_TEXT = 0xff;
  static constexpr uint8_t DICT_TABLE = 1;

  struct LongText {
    size_t size;
    char* Data() { return reinterpret_cast<char*>(this + 1); }
  };

  // Logs text and gives T's default: accessor misuse, kept out of the inline paths.
  template <typename T>
  static T Misuse(const char* text) {
    LogMisuse(text);
    return T{};
  }
  static void LogMisuse(const char* text);
  bool OwnsBlock() const {
    return mType == ArgType::Table || mType == ArgType::Array ||
           ((mType == ArgType::String || mType == ArgType::Bytes) && m_aux == HEAP_TEXT);
  }
  void Release() noexcept;
  static const std::shared_ptr<const Keys>& EmptyKeys();
  // Short text is copied inline here: decoding builds many.
  void SetText(ArgType type, const char* data, size_t size) {
    mType = type;
    if (size > SHORT_TEXT) return SetLongText(data, size);
    m_aux = static_cast<uint8_t>(size);
    SpCopySmall(mValue.shortText, data, size);
  }
  void SetLongText(const char* data, size_t size);
  void MakeTable();
  void MakeArray();

  union Value {
    int64_t integer;  // Int, Long, Boolean
    double real;
    char shortText[SHORT_TEXT];
    LongText* text;
    SpArray* array;
    SpDict* dict;
    Map* map;
  } mValue;
  ArgType mType = ArgType::Null;
  uint8_t m_aux = 0;  // text: inline length or HEAP_TEXT; table: DICT_TABLE or 0 (map)
};

// Keys fixed at construction, values parallel to them; only those keys can hold a value.
// A Null value is the same as none. A dict and its values are one SpPool block, made by
// Create and freed by Destroy.
class SpDict {
 public:
  static SpDict* Create(const std::shared_ptr<const SpObject::Keys>& keys);
  static SpDict* Clone(const SpDict& other);
  static void Destroy(SpDict* dict) noexcept;
  SpDict(const SpDict&) = delete;
  SpDict& operator=(const SpDict&) = delete;

  const SpObject::Keys& Keys() const { return *m_keys; }
  const std::shared_ptr<const SpObject::Keys>& KeysPtr() const { return m_keys; }
  size_t Size() const { return m_size; }  // number of keys
  bool ContainsKey(std::string_view key) const { return IndexOf(key) >= 0; }
  int IndexOf(std::string_view key) const;

  const SpObject* Get(std::string_view key) const;
  SpObject* Get(std::string_view key);
  const SpObject* ValueAt(size_t index) const { return Values()[index].IsNull() ? nullptr : &Values()[index]; }
  SpObject* ValueAt(size_t index) { return Values()[index].IsNull() ? nullptr : &Values()[index]; }
  // The slot itself, Null for none: a decoder writes fields in place through it.
  SpObject& SlotAt(size_t index) { return Values()[index]; }
  const SpObject& SlotAt(size_t index) const { return Values()[index]; }
  // Ignored when the key is not one of the fixed keys.
  void Set(std::string_view key, SpObject value);
  void SetAt(size_t index, SpObject value) { Values()[index] = std::move(value); }
  void Remove(std::string_view key);
  size_t Count() const;

  // Enumeration: every key in key order with its value, nullptr for none.
  struct Entry {
    std::string_view key;
    const SpObject* value;
  };
  class Iterator {
   public:
    Iterator(const SpDict* dict, size_t index) : m_dict(dict), m_index(index) {}
    Entry operator*() const { return {m_dict->Keys()[m_index], m_dict->ValueAt(m_index)}; }
    Iterator& operator++() {
      ++m_index;
      return *this;
    }
    bool operator==(const Iterator& other) const { return m_index == other.m_index; }

   private:
    const SpDict* m_dict;
    size_t m_index;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, m_size}; }

 private:
  SpDict(const std::shared_ptr<const SpObject::Keys>& keys, size_t size) : m_keys(keys), m_size(size) {}
  ~SpDict() = default;
  static size_t BlockBytes(size_t size) { return sizeof(SpDict) + size * sizeof(SpObject); }
  // The values follow the dict in its block.
  SpObject* Values() { return reinterpret_cast<SpObject*>(this + 1); }
  const SpObject* Values() const { return reinterpret_cast<const SpObject*>(this + 1); }

  std::shared_ptr<const SpObject::Keys> m_keys;
  size_t m_size;
};

// Elements of an array value. Packed layouts hold integers (each Int or Long by its range, as
// decoded) or booleans without an SpObject each; appending anything else unpacks the array.
// An array and the storage it was created with are one SpPool block; storage grown beyond
// that is a block of its own. Made by Create and freed by Destroy, so an SpArray* stays valid
// while elements are added.
class SpArray {
 public:
  using Layout = SpArrayLayout;

  // An empty array of that layout with room for `capacity` elements in its own block.
  static SpArray* Create(Layout layout, size_t capacity);
  static SpArray* Clone(const SpArray& other);
  static void Destroy(SpArray* array) noexcept;
  SpArray(const SpArray&) = delete;
  SpArray& operator=(const SpArray&) = delete;

  Layout GetLayout() const { return m_layout; }
  size_t Count() const { return m_count; }
  SpObject At(size_t index) const;
  // nullptr for a packed array or an index out of range.
  const SpObject* ObjectAt(size_t index) const;
  SpObject* ObjectAt(size_t index);
  std::span<const int64_t> Integers() const {  // empty unless Layout::Integers
    if (m_layout != Layout::Integers) return {};
    return {static_cast<const int64_t*>(m_data), m_count};
  }
  std::span<const uint8_t> Booleans() const {  // empty unless Layout::Booleans
    if (m_layout != Layout::Booleans) return {};
    return {static_cast<const uint8_t*>(m_data), m_count};
  }
  std::span<const SpObject> Objects() const {  // empty unless Layout::Objects
    if (m_layout != Layout::Objects) return {};
    return {static_cast<const SpObject*>(m_data), m_count};
  }

  void Append(SpObject value);
  // Room for count elements of the layout (an empty array takes that layout).
  void Reserve(size_t count, Layout layout);
  // Replaces the elements by `count` ones of that layout, to be written through the span: the
  // decoder's path. Packed elements are uninitialised, objects Null.
  std::span<int64_t> ResizeIntegers(size_t count);
  std::span<uint8_t> ResizeBooleans(size_t count);
  std::span<SpObject> ResizeObjects(size_t count);

  template <typename F>
  void ForEach(F&& visit) const;

 private:
  SpArray(Layout layout, size_t inlineBytes);
  ~SpArray() { Clear(); }
  static size_t ElementSize(Layout layout);
  void* InlineData() { return this + 1; }
  bool StorageIsInline() const { return m_data == this + 1; }
  void Grow(size_t count);
  void Unpack();
  // Drops every element and any grown storage, and takes the layout.
  void Reset(Layout layout) noexcept;
  void Clear() noexcept;

  void* m_data;  // InlineData() or a block of its own
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
  size_t m_inlineBytes;  // storage that follows the array in its block
  Layout m_layout;
};

// Inline: decoding creates and destroys one dict per table.
inline SpDict* SpDict::Create(const std::shared_ptr<const SpObject::Keys>& keys) {
  size_t size = keys->size();
  void* block = SpPool::Allocate(BlockBytes(size));
  auto* dict = new (block) SpDict(keys, size);
  SpObject* values = dict->Values();
  for (size_t i = 0; i < size; ++i) new (&values[i]) SpObject();
  return dict;
}

inline void SpDict::Destroy(SpDict* dict) noexcept {
  size_t size = dict->m_size;
  SpObject* values = dict->Values();
  // Most slots own nothing: test inline rather than call each destructor.
  for (size_t i = 0; i < size; ++i) {
    if (values[i].OwnsBlock()) values[i].Release();
  }
  dict->~SpDict();
  SpPool::Free(dict, BlockBytes(size));
}

inline SpObject SpObject::CreateWithKeys(const std::shared_ptr<const Keys>& keys) {
  SpObject object;
  object.mValue.dict = SpDict::Create(keys ? keys : EmptyKeys());
  object.mType = ArgType::Table;
  object.m_aux = DICT_TABLE;
  return object;
}

inline void SpObject::Release() noexcept {
  switch (mType) {
    case ArgType::String:
    case ArgType::Bytes: SpPool::Free(mValue.text, sizeof(LongText) + mValue.text->size); break;
    case ArgType::Array: SpArray::Destroy(mValue.array); break;
    case ArgType::Table:
      if (m_aux == DICT_TABLE) SpDict::Destroy(mValue.dict);
      else delete mValue.map;
      break;
    default: break;
  }
  mType = ArgType::Null;
}

template <typename F>
void SpObject::ForEachEntry(F&& visit) const {
  if (mType != ArgType::Table) return;
  if (m_aux == DICT_TABLE) {
    const SpDict& dict = *mValue.dict;
    for (size_t i = 0; i < dict.Size(); ++i) {
      if (const SpObject* value = dict.ValueAt(i)) visit(std::string_view(dict.Keys()[i]), *value);
    }
  } else {
    for (const auto& [key, value] : *mValue.map) visit(std::string_view(key), value);
  }
}

template <typename F>
void SpArray::ForEach(F&& visit) const {
  switch (m_layout) {
    case Layout::Objects:
      for (const SpObject& item : Objects()) visit(item);
      break;
    case Layout::Integers:
      for (int64_t value : Integers()) visit(SpObject::FromInteger(value));
      break;
    case Layout::Booleans:
      for (uint8_t value : Booleans()) visit(SpObject(value != 0));
      break;
  }
}

template <typename F>
void SpObject::ForEachElement(F&& visit) const {
  if (mType == ArgType::Array) mValue.array->ForEach(visit);
}
