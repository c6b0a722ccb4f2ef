#pragma once
// SpObject: the dynamic sproto value. Tables are backed either by a map (objects built by
// code) or by an SpDict (decoded objects, keys fixed by their type). Values are held by
// value, so copying an SpObject is a deep copy and never shares mutable state.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class SpDict;

class SpObject {
 public:
  enum class ArgType : int { Table = 0, Array = 1, Boolean = 2, String = 3, Int = 4, Long = 5, Bytes = 6, Null = 7, Double = 8 };
  using Map = std::map<std::string, SpObject, std::less<>>;

  SpObject() = default;
  SpObject(bool value) : mType(ArgType::Boolean), m_int(value ? 1 : 0) {}
  SpObject(int value) : mType(ArgType::Int), m_int(value) {}
  SpObject(int64_t value) : mType(ArgType::Long), m_int(value) {}
  SpObject(double value) : mType(ArgType::Double), m_int(std::bit_cast<int64_t>(value)) {}
  SpObject(const char* value) : mType(ArgType::String), m_text(value) {}
  SpObject(std::string value) : mType(ArgType::String), m_text(std::move(value)) {}
  SpObject(std::string_view value) : mType(ArgType::String), m_text(value) {}
  // Table: args are key, value pairs (a key that is not text throws std::invalid_argument, an
  // odd last argument is ignored). Array: each arg is appended. Other types: stays Null.
  SpObject(ArgType type, std::initializer_list<SpObject> args);
  static SpObject FromBytes(std::span<const uint8_t> bytes);
  static SpObject FromBytes(std::string bytes);
  // Integers that fit 32 bits become Int, others Long (how the decoder builds them).
  static SpObject FromInteger(int64_t value);
  // A table backed by an SpDict whose keys are fixed to `keys`.
  static SpObject CreateWithKeys(std::shared_ptr<const std::vector<std::string>> keys);

  SpObject(const SpObject& other);
  SpObject(SpObject&& other) noexcept = default;
  SpObject& operator=(const SpObject& other);
  SpObject& operator=(SpObject&& other) noexcept = default;
  ~SpObject();  // inline below, once Table is complete

  ArgType Type() const { return mType; }

  // Makes the object a table if needed and sets the key (ignored on an SpDict table whose
  // keys do not include it).
  void Insert(std::string_view key, SpObject value);
  // Makes the object an array if needed and appends.
  void Append(SpObject value);
  void Reserve(size_t count) { m_array.reserve(count); }
  // Removes a key (an SpDict keeps the key and forgets its value).
  void Remove(std::string_view key);

  // Table value or array element; nullptr when absent.
  const SpObject* Get(std::string_view key) const;
  SpObject* Get(std::string_view key);
  const SpObject* At(size_t index) const;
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
  int AsInt() const;
  int64_t AsLong() const;  // Int or Long
  bool AsBoolean() const;
  double AsDouble() const;  // Double, Int or Long
  const std::string& AsString() const;  // String or Bytes content
  std::span<const uint8_t> AsBytes() const;  // Bytes or String content
  const Map* AsTable() const;  // map-backed tables only
  const SpDict* AsSpDict() const;  // SpDict-backed tables only
  SpDict* AsSpDict();
  const std::vector<SpObject>* AsArray() const;

  // spObj[key] or defaultValue (after an error naming the key when logNull).
  static int AsInt(const SpObject* spObj, std::string_view key, int defaultValue, bool logNull);
  static int64_t AsLong(const SpObject* spObj, std::string_view key, int64_t defaultValue, bool logNull);
  static std::string AsString(const SpObject* spObj, std::string_view key, std::string defaultValue, bool logNull);
  static bool AsBoolean(const SpObject* spObj, std::string_view key, bool defaultValue, bool logNull);
  static const std::vector<SpObject>* AsArray(const SpObject* spObj, std::string_view key, bool logNull);

  SpObject DeepClone() const { return *this; }

  // Visits table entries that hold a value: SpDict tables in key order, map tables in map order.
  template <typename F>
  void ForEachEntry(F&& visit) const;

  // Same type and equal content; tables compare by their present entries.
  bool operator==(const SpObject& other) const;

 private:
  struct Table;

  void MakeTable();
  void MakeArray();

  ArgType mType = ArgType::Null;
  int64_t m_int = 0;  // integers and booleans; a Double keeps its bits here
  std::string m_text;
  std::vector<SpObject> m_array;
  std::unique_ptr<Table> m_table;
};

// Keys fixed at construction, values parallel to them; only those keys can hold a value.
// A Null value is the same as none.
class SpDict {
 public:
  explicit SpDict(std::shared_ptr<const std::vector<std::string>> keys);

  const std::vector<std::string>& Keys() const { return *m_keys; }
  const std::shared_ptr<const std::vector<std::string>>& KeysPtr() const { return m_keys; }
  bool ContainsKey(std::string_view key) const { return IndexOf(key) >= 0; }
  int IndexOf(std::string_view key) const;

  const SpObject* Get(std::string_view key) const;
  SpObject* Get(std::string_view key);
  const SpObject* ValueAt(size_t index) const { return m_values[index].IsNull() ? nullptr : &m_values[index]; }
  SpObject* ValueAt(size_t index) { return m_values[index].IsNull() ? nullptr : &m_values[index]; }
  // Ignored when the key is not one of the fixed keys.
  void Set(std::string_view key, SpObject value);
  void SetAt(size_t index, SpObject value);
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
  Iterator end() const { return {this, m_keys->size()}; }

 private:
  std::shared_ptr<const std::vector<std::string>> m_keys;
  std::vector<SpObject> m_values;
};

struct SpObject::Table {
  Table() : dict(nullptr) {}
  explicit Table(std::shared_ptr<const std::vector<std::string>> keys) : isDict(true), dict(std::move(keys)) {}
  bool isDict = false;
  Map map;
  SpDict dict;
};

// Inline: decoded tables create and destroy many values, most of them empty.
inline SpObject::~SpObject() = default;

template <typename F>
void SpObject::ForEachEntry(F&& visit) const {
  if (mType != ArgType::Table || !m_table) return;
  if (m_table->isDict) {
    const SpDict& dict = m_table->dict;
    for (size_t i = 0; i < dict.Keys().size(); ++i) {
      if (const SpObject* value = dict.ValueAt(i)) visit(std::string_view(dict.Keys()[i]), *value);
    }
  } else {
    for (const auto& [key, value] : m_table->map) visit(std::string_view(key), value);
  }
}
