// Encoding: one pass that writes while the output has room and keeps counting after it.
#include "framework/net/sproto/sp_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/net/sproto/sp_field_error.h"

namespace {


const char* TypeNameOf(const SpObject& value) {
  switch (value.Type()) {
    case SpObject::ArgType::Table: return "table";
    case SpObject::ArgType::Array: return "array";
    case SpObject::ArgType::Boolean: return "boolean";
    case SpObject::ArgType::String: return "string";
    case SpObject::ArgType::Int: return "int";
    case SpObject::ArgType::Long: return "long";
    case SpObject::ArgType::Bytes: return "bytes";
    case SpObject::ArgType::Null: return "null";
    case SpObject::ArgType::Double: return "double";
  }
  return "unknown";
}

// Writes while there is room and keeps counting after, so one pass yields the needed size.
class Writer {
 public:
  Writer(uint8_t* out, size_t capacity, size_t start) : m_out(out), m_capacity(capacity), m_pos(start) {}

  size_t Pos() const { return m_pos; }
  bool Fits(size_t at, size_t n) const { return at <= m_capacity && n <= m_capacity - at; }

  void Put(const void* bytes, size_t n) {
    if (n != 0 && Fits(m_pos, n)) std::memcpy(m_out + m_pos, bytes, n);
    m_pos += n;
  }
  void PutByte(uint8_t value) { Put(&value, 1); }
  void PutU16(uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Put(b, 2);
  }
  void PutU32(uint32_t value) {
    uint8_t b[4];
    StoreU32(b, value);
    Put(b, 4);
  }
  void PutU64(uint64_t value) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
    Put(b, 8);
  }
  void PatchU16(size_t at, uint16_t value) {
    if (Fits(at, 2)) {
      m_out[at] = static_cast<uint8_t>(value);
      m_out[at + 1] = static_cast<uint8_t>(value >> 8);
    }
  }
  void PatchU32(size_t at, uint32_t value) {
    if (Fits(at, 4)) StoreU32(m_out + at, value);
  }

 private:
  static void StoreU32(uint8_t* b, uint32_t value) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
  }

  uint8_t* m_out;
  size_t m_capacity;
  size_t m_pos;
};

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Integer (or decimal) value of an element, scaled for integer(n).
bool ToInteger(const SpType& type, const SpField& field, const SpObject& value, int64_t& out, std::string& error) {
  if (field.IsDecimal()) {
    double real;
    if (value.IsDouble()) real = value.AsDouble();
    else if (value.IsInteger()) real = static_cast<double>(value.AsLong());
    else {
      error = SpFieldError(type, field, std::string("expected a number, got ") + TypeNameOf(value));
      return false;
    }
    double scaled = real * static_cast<double>(field.DecimalScale);
    // 2^63 as a double; anything at or beyond it (or NaN) has no 64-bit form.
    if (!(std::fabs(scaled) < 9223372036854775808.0)) {
      error = SpFieldError(type, field, "decimal value out of range");
      return false;
    }
    out = std::llround(scaled);
    return true;
  }
  if (!value.IsInteger()) {
    error = SpFieldError(type, field, std::string("expected an integer, got ") + TypeNameOf(value));
    return false;
  }
  out = value.AsLong();
  return true;
}

bool EncodeStruct(const SpType& type, const SpObject& obj, Writer& w, int depth, std::string& error);

bool EncodeScalarChunk(const SpType& type, const SpField& field, const SpObject& value, Writer& w, int depth,
                       std::string& error) {
  switch (field.Kind) {
    case SpFieldKind::Integer: {
      int64_t v;
      if (!ToInteger(type, field, value, v, error)) return false;
      if (FitsInt32(v)) {
        w.PutU32(4);
        w.PutU32(static_cast<uint32_t>(static_cast<int32_t>(v)));
      } else {
        w.PutU32(8);
        w.PutU64(static_cast<uint64_t>(v));
      }
      return true;
    }
    case SpFieldKind::Double: {
      if (!value.IsDouble() && !value.IsInteger()) {
        error = SpFieldError(type, field, std::string("expected a double, got ") + TypeNameOf(value));
        return false;
      }
      double d = value.AsDouble();
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      w.PutU32(8);
      w.PutU64(bits);
      return true;
    }
    case SpFieldKind::String:
    case SpFieldKind::Binary: {
      if (!value.IsString() && !value.IsBytes()) {
        error = SpFieldError(type, field, std::string("expected a string, got ") + TypeNameOf(value));
        return false;
      }
      const std::string& text = value.AsString();
      if (text.size() > UINT32_MAX) {
        error = SpFieldError(type, field, "string longer than 4 GiB");
        return false;
      }
      w.PutU32(static_cast<uint32_t>(text.size()));
      w.Put(text.data(), text.size());
      return true;
    }
    case SpFieldKind::Struct: {
      if (!value.IsTable()) {
        error = SpFieldError(type, field, std::string("expected a table, got ") + TypeNameOf(value));
        return false;
      }
      size_t at = w.Pos();
      w.PutU32(0);
      if (!EncodeStruct(*field.Type, value, w, depth + 1, error)) return false;
      w.PatchU32(at, static_cast<uint32_t>(w.Pos() - at - 4));
      return true;
    }
    case SpFieldKind::Boolean: break;
  }
  error = SpFieldError(type, field, "boolean has no data chunk");
  return false;
}

bool EncodeArrayBody(const SpType& type, const SpField& field, const std::vector<SpObject>& items, Writer& w, int depth,
                     std::string& error) {
  switch (field.Kind) {
    case SpFieldKind::Integer: {
      if (items.empty()) return true;
      bool wide = false;
      for (const SpObject& item : items) {
        int64_t v;
        if (!ToInteger(type, field, item, v, error)) return false;
        wide = wide || !FitsInt32(v);
      }
      w.PutByte(wide ? 8 : 4);
      for (const SpObject& item : items) {
        int64_t v;
        (void)ToInteger(type, field, item, v, error);
        if (wide) w.PutU64(static_cast<uint64_t>(v));
        else w.PutU32(static_cast<uint32_t>(static_cast<int32_t>(v)));
      }
      return true;
    }
    case SpFieldKind::Double: {
      if (items.empty()) return true;
      w.PutByte(8);
      for (const SpObject& item : items) {
        if (!item.IsDouble() && !item.IsInteger()) {
          error = SpFieldError(type, field, std::string("expected a double element, got ") + TypeNameOf(item));
          return false;
        }
        double d = item.AsDouble();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        w.PutU64(bits);
      }
      return true;
    }
    case SpFieldKind::Boolean:
      for (const SpObject& item : items) {
        if (!item.IsBoolean()) {
          error = SpFieldError(type, field, std::string("expected a boolean element, got ") + TypeNameOf(item));
          return false;
        }
        w.PutByte(item.AsBoolean() ? 1 : 0);
      }
      return true;
    case SpFieldKind::String:
    case SpFieldKind::Binary:
    case SpFieldKind::Struct:
      for (const SpObject& item : items) {
        // Each element is length-prefixed exactly as a scalar chunk would be.
        if (!EncodeScalarChunk(type, field, item, w, depth, error)) return false;
      }
      return true;
  }
  return false;
}

struct Present {
  const SpField* field;
  const SpObject* value;
  uint16_t slot;  // 0: value in the data part
};

bool EncodeStruct(const SpType& type, const SpObject& obj, Writer& w, int depth, std::string& error) {
  if (depth > SpCodec::MAX_DEPTH) {
    error = "type '" + type.Name() + "': nested deeper than " + std::to_string(SpCodec::MAX_DEPTH);
    return false;
  }
  const std::vector<SpField>& fields = type.Fields();
  const SpDict* dict = obj.AsSpDict();
  bool sameKeys = dict && dict->KeysPtr() == type.FiledsNames();

  Present stackEntries[16];
  std::vector<Present> heapEntries;
  Present* entries = stackEntries;
  if (fields.size() > 16) {
    heapEntries.resize(fields.size());
    entries = heapEntries.data();
  }
  size_t count = 0;
  size_t slotCount = 0;
  int prevTag = -1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const SpField& field = fields[i];
    const SpObject* value = sameKeys ? dict->ValueAt(i) : obj.Get(field.Name);
    if (!value || value->IsNull()) continue;
    uint16_t slot = 0;
    if (field.IsArray) {
      if (!value->IsArray()) {
        error = SpFieldError(type, field, std::string("expected an array, got ") + TypeNameOf(*value));
        return false;
      }
    } else if (field.Kind == SpFieldKind::Boolean) {
      if (!value->IsBoolean()) {
        error = SpFieldError(type, field, std::string("expected a boolean, got ") + TypeNameOf(*value));
        return false;
      }
      slot = value->AsBoolean() ? 4 : 2;
    } else if (field.Kind == SpFieldKind::Integer) {
      int64_t v;
      if (!ToInteger(type, field, *value, v, error)) return false;
      if (v >= 0 && v <= 0x7ffe) slot = static_cast<uint16_t>((v + 1) * 2);
    }
    entries[count++] = {&field, value, slot};
    slotCount += field.Tag > prevTag + 1 ? 2 : 1;
    prevTag = field.Tag;
  }

  w.PutU16(static_cast<uint16_t>(slotCount));
  prevTag = -1;
  for (size_t i = 0; i < count; ++i) {
    int tag = entries[i].field->Tag;
    if (tag > prevTag + 1) w.PutU16(static_cast<uint16_t>(2 * (tag - prevTag - 1) - 1));
    w.PutU16(entries[i].slot);
    prevTag = tag;
  }
  for (size_t i = 0; i < count; ++i) {
    const Present& entry = entries[i];
    if (entry.slot != 0) continue;
    if (entry.field->IsArray) {
      size_t at = w.Pos();
      w.PutU32(0);
      if (!EncodeArrayBody(type, *entry.field, *entry.value->AsArray(), w, depth, error)) return false;
      size_t length = w.Pos() - at - 4;
      if (length > UINT32_MAX) {
        error = SpFieldError(type, *entry.field, "array longer than 4 GiB");
        return false;
      }
      w.PatchU32(at, static_cast<uint32_t>(length));
    } else if (!EncodeScalarChunk(type, *entry.field, *entry.value, w, depth, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

SpEncodeResult SpCodec::EncodeTo(const SpType& type, const SpObject& obj, uint8_t* out, size_t capacity) {
  SpEncodeResult result;
  if (!obj.IsTable()) {
    result.error = "type '" + type.Name() + "': expected a table, got " + TypeNameOf(obj);
    return result;
  }
  Writer w(out, capacity, 0);
  if (!EncodeStruct(type, obj, w, 0, result.error)) return result;
  result.size = w.Pos();
  result.overflow = result.size > capacity;
  result.ok = !result.overflow;
  return result;
}

SpEncodeResult SpCodec::EncodeAppend(const SpType& type, const SpObject& obj, std::vector<uint8_t>& out) {
  size_t start = out.size();
  size_t room = std::max<size_t>(256, out.capacity() - start);
  out.resize(start + room);
  SpEncodeResult result = EncodeTo(type, obj, out.data() + start, room);
  if (result.overflow) {
    out.resize(start + result.size);
    result = EncodeTo(type, obj, out.data() + start, result.size);
  }
  out.resize(result.ok ? start + result.size : start);
  return result;
}

SpEncodeResult SpCodec::Encode(const SpType& type, const SpObject& obj, SpStream& stream) const {
  int position = stream.Position();
  size_t room = position <= stream.Length() ? static_cast<size_t>(stream.Length() - position) : 0;
  uint8_t* start = room ? stream.Data() + position : nullptr;
  SpEncodeResult result = EncodeTo(type, obj, start, room);
  if (result.ok) {
    stream.SetPosition(position + static_cast<int>(result.size));
    stream.SetTail(std::max(stream.Tail(), stream.Position()));
  } else if (result.overflow) {
    size_t past = std::min<size_t>(static_cast<size_t>(position) + result.size, static_cast<size_t>(std::numeric_limits<int>::max()));
    stream.SetPosition(static_cast<int>(past));
  }
  return result;
}

SpEncodeResult SpCodec::Encode(std::string_view typeName, const SpObject& obj, SpStream& stream) const {
  const SpType* type = m_manager ? m_manager->GetType(typeName) : nullptr;
  if (!type) {
    SpEncodeResult result;
    result.error = "unknown type '" + std::string(typeName) + "'";
    return result;
  }
  return Encode(*type, obj, stream);
}
