#include "framework/net/sproto/sp_object.h"

#include <stdexcept>

#include "framework/net/sproto/sp_log.h"

namespace {

const std::shared_ptr<const std::vector<std::string>>& EmptyKeys() {
  static const auto* keys = new std::shared_ptr<const std::vector<std::string>>(std::make_shared<std::vector<std::string>>());
  return *keys;
}

const std::string& EmptyText() {
  static const std::string* text = new std::string();
  return *text;
}

}  // namespace

// ---- SpDict ----

SpDict::SpDict(std::shared_ptr<const std::vector<std::string>> keys) : m_keys(keys ? std::move(keys) : EmptyKeys()) {
  m_values.resize(m_keys->size());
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

void SpDict::SetAt(size_t index, SpObject value) { m_values[index] = std::move(value); }

void SpDict::Remove(std::string_view key) {
  int index = IndexOf(key);
  if (index < 0) return;
  m_values[static_cast<size_t>(index)] = SpObject();
}

size_t SpDict::Count() const {
  size_t count = 0;
  for (const SpObject& value : m_values) count += value.IsNull() ? 0 : 1;
  return count;
}

// ---- SpObject ----

SpObject::SpObject(ArgType type, std::initializer_list<SpObject> args) {
  if (type == ArgType::Table) {
    MakeTable();
    const SpObject* it = args.begin();
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
      if (!it[i].IsString()) throw std::invalid_argument("SpObject table key is not text");
      Insert(it[i].m_text, it[i + 1]);
    }
  } else if (type == ArgType::Array) {
    MakeArray();
    m_array.assign(args.begin(), args.end());
  }
}

SpObject SpObject::FromBytes(std::span<const uint8_t> bytes) {
  return FromBytes(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

SpObject SpObject::FromBytes(std::string bytes) {
  SpObject object;
  object.mType = ArgType::Bytes;
  object.m_text = std::move(bytes);
  return object;
}

SpObject SpObject::FromInteger(int64_t value) {
  if (value >= INT32_MIN && value <= INT32_MAX) return SpObject(static_cast<int>(value));
  return SpObject(value);
}

SpObject SpObject::CreateWithKeys(std::shared_ptr<const std::vector<std::string>> keys) {
  SpObject object;
  object.mType = ArgType::Table;
  object.m_table = std::make_unique<Table>(std::move(keys));
  return object;
}

SpObject::SpObject(const SpObject& other)
    : mType(other.mType), m_int(other.m_int), m_text(other.m_text), m_array(other.m_array) {
  if (other.m_table) m_table = std::make_unique<Table>(*other.m_table);
}

SpObject& SpObject::operator=(const SpObject& other) {
  if (this != &other) {
    SpObject copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void SpObject::MakeTable() {
  if (mType == ArgType::Table && m_table) return;
  *this = SpObject();
  mType = ArgType::Table;
  m_table = std::make_unique<Table>();
}

void SpObject::MakeArray() {
  if (mType == ArgType::Array) return;
  *this = SpObject();
  mType = ArgType::Array;
}

void SpObject::Insert(std::string_view key, SpObject value) {
  MakeTable();
  if (m_table->isDict) {
    m_table->dict.Set(key, std::move(value));
    return;
  }
  auto it = m_table->map.find(key);
  if (it != m_table->map.end()) {
    it->second = std::move(value);
  } else {
    m_table->map.emplace(std::string(key), std::move(value));
  }
}

void SpObject::Append(SpObject value) {
  MakeArray();
  m_array.push_back(std::move(value));
}

void SpObject::Remove(std::string_view key) {
  if (mType != ArgType::Table || !m_table) return;
  if (m_table->isDict) {
    m_table->dict.Remove(key);
  } else if (auto it = m_table->map.find(key); it != m_table->map.end()) {
    m_table->map.erase(it);
  }
}

const SpObject* SpObject::Get(std::string_view key) const {
  if (mType != ArgType::Table || !m_table) return nullptr;
  if (m_table->isDict) return m_table->dict.Get(key);
  auto it = m_table->map.find(key);
  return it == m_table->map.end() ? nullptr : &it->second;
}

SpObject* SpObject::Get(std::string_view key) {
  return const_cast<SpObject*>(static_cast<const SpObject*>(this)->Get(key));
}

const SpObject* SpObject::At(size_t index) const {
  if (mType != ArgType::Array || index >= m_array.size()) return nullptr;
  return &m_array[index];
}

size_t SpObject::Count() const {
  if (mType == ArgType::Array) return m_array.size();
  if (mType != ArgType::Table || !m_table) return 0;
  return m_table->isDict ? m_table->dict.Count() : m_table->map.size();
}

int SpObject::AsInt() const {
  if (mType == ArgType::Int) return static_cast<int>(m_int);
  SpLogError("SpObject AsInt is Error");
  return 0;
}

int64_t SpObject::AsLong() const {
  if (IsInteger()) return m_int;
  SpLogError("SpObject AsLong is Error");
  return 0;
}

bool SpObject::AsBoolean() const {
  if (mType == ArgType::Boolean) return m_int != 0;
  SpLogError("SpObject AsBoolean is Error");
  return false;
}

double SpObject::AsDouble() const {
  if (mType == ArgType::Double) return std::bit_cast<double>(m_int);
  if (IsInteger()) return static_cast<double>(m_int);
  SpLogError("SpObject AsDouble is Error");
  return 0;
}

const std::string& SpObject::AsString() const {
  if (mType == ArgType::String || mType == ArgType::Bytes) return m_text;
  SpLogError("SpObject AsString is Error");
  return EmptyText();
}

std::span<const uint8_t> SpObject::AsBytes() const {
  if (mType != ArgType::String && mType != ArgType::Bytes) return {};
  return {reinterpret_cast<const uint8_t*>(m_text.data()), m_text.size()};
}

const SpObject::Map* SpObject::AsTable() const {
  return mType == ArgType::Table && m_table && !m_table->isDict ? &m_table->map : nullptr;
}

const SpDict* SpObject::AsSpDict() const {
  return mType == ArgType::Table && m_table && m_table->isDict ? &m_table->dict : nullptr;
}

SpDict* SpObject::AsSpDict() {
  return mType == ArgType::Table && m_table && m_table->isDict ? &m_table->dict : nullptr;
}

const std::vector<SpObject>* SpObject::AsArray() const {
  return mType == ArgType::Array ? &m_array : nullptr;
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
  return value ? value->AsString() : defaultValue;
}

bool SpObject::AsBoolean(const SpObject* spObj, std::string_view key, bool defaultValue, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsBoolean Error, key: ", logNull);
  return value ? value->AsBoolean() : defaultValue;
}

const std::vector<SpObject>* SpObject::AsArray(const SpObject* spObj, std::string_view key, bool logNull) {
  const SpObject* value = Lookup(spObj, key, "SpObject AsArray Error, key: ", logNull);
  return value ? value->AsArray() : nullptr;
}

bool SpObject::operator==(const SpObject& other) const {
  if (mType != other.mType) return false;
  switch (mType) {
    case ArgType::Null: return true;
    case ArgType::Boolean:
    case ArgType::Int:
    case ArgType::Long: return m_int == other.m_int;
    case ArgType::Double: {
      double mine = AsDouble();
      double theirs = other.AsDouble();
      return mine == theirs || (mine != mine && theirs != theirs);
    }
    case ArgType::String:
    case ArgType::Bytes: return m_text == other.m_text;
    case ArgType::Array: return m_array == other.m_array;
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
