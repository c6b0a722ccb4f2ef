// Decoding: every length is checked against what remains before it is used.
#include "framework/net/sproto/sp_codec.h"

#include <cstring>

#include "framework/net/sproto/sp_field_error.h"

namespace {

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t LoadU64(const uint8_t* p) { return static_cast<uint64_t>(LoadU32(p)) | (static_cast<uint64_t>(LoadU32(p + 4)) << 32); }

SpObject MakeInteger(const SpField& field, int64_t v) {
  if (field.IsDecimal()) return SpObject(static_cast<double>(v) / static_cast<double>(field.DecimalScale));
  return SpObject::FromInteger(v);
}

SpObject MakeDouble(const uint8_t* p) {
  uint64_t bits = LoadU64(p);
  double d;
  std::memcpy(&d, &bits, 8);
  return SpObject(d);
}

bool DecodeStruct(const SpType& type, const uint8_t* data, size_t size, SpObject& out, size_t& used, int depth,
                  std::string& error);

bool DecodeStructChunk(const SpType& type, const SpField& field, const uint8_t* data, size_t size, SpObject& out,
                       int depth, std::string& error) {
  size_t used = 0;
  if (!DecodeStruct(type, data, size, out, used, depth + 1, error)) return false;
  if (used != size) {
    error = "field '" + field.Name + "': " + std::to_string(size - used) + " bytes left over after struct '" + type.Name() + "'";
    return false;
  }
  if (field.MapKind != SpMapKind::None) {
    const SpDict* dict = out.AsSpDict();
    if (!dict->ValueAt(static_cast<size_t>(field.MapKeyIndex))) {
      error = "field '" + field.Name + "': map element lacks its key field '" + type.Fields()[static_cast<size_t>(field.MapKeyIndex)].Name + "'";
      return false;
    }
    if (field.MapKind == SpMapKind::Pair && !dict->ValueAt(static_cast<size_t>(field.MapValueIndex))) {
      error = "field '" + field.Name + "': map element lacks its value field '" + type.Fields()[static_cast<size_t>(field.MapValueIndex)].Name + "'";
      return false;
    }
  }
  return true;
}

bool DecodeArray(const SpType& type, const SpField& field, const uint8_t* data, size_t size, SpObject& out, int depth,
                 std::string& error) {
  out = SpObject(SpObject::ArgType::Array, {});
  switch (field.Kind) {
    case SpFieldKind::Integer:
    case SpFieldKind::Double: {
      if (size <= 1) return true;
      size_t width = data[0];
      bool widthOk = field.Kind == SpFieldKind::Double ? width == 8 : (width == 4 || width == 8);
      if (!widthOk || (size - 1) % width != 0) {
        error = SpFieldError(type, field, "bad array element width " + std::to_string(width) + " for " + std::to_string(size - 1) + " bytes");
        return false;
      }
      size_t count = (size - 1) / width;
      out.Reserve(count);
      const uint8_t* p = data + 1;
      for (size_t i = 0; i < count; ++i, p += width) {
        if (field.Kind == SpFieldKind::Double) out.Append(MakeDouble(p));
        else if (width == 4) out.Append(MakeInteger(field, static_cast<int32_t>(LoadU32(p))));
        else out.Append(MakeInteger(field, static_cast<int64_t>(LoadU64(p))));
      }
      return true;
    }
    case SpFieldKind::Boolean:
      out.Reserve(size);
      for (size_t i = 0; i < size; ++i) out.Append(SpObject(data[i] != 0));
      return true;
    case SpFieldKind::String:
    case SpFieldKind::Binary:
    case SpFieldKind::Struct: {
      size_t pos = 0;
      while (pos < size) {
        if (size - pos < 4) {
          error = SpFieldError(type, field, "array element length cut short");
          return false;
        }
        uint32_t length = LoadU32(data + pos);
        pos += 4;
        if (length > size - pos) {
          error = SpFieldError(type, field, "array element of " + std::to_string(length) + " bytes overruns its chunk");
          return false;
        }
        const uint8_t* element = data + pos;
        pos += length;
        if (field.Kind == SpFieldKind::Struct) {
          SpObject item;
          if (!DecodeStructChunk(*field.Type, field, element, length, item, depth, error)) return false;
          out.Append(std::move(item));
        } else {
          std::string text(reinterpret_cast<const char*>(element), length);
          out.Append(field.Kind == SpFieldKind::String ? SpObject(std::move(text)) : SpObject::FromBytes(std::move(text)));
        }
      }
      return true;
    }
  }
  return false;
}

bool DecodeChunk(const SpType& type, const SpField& field, const uint8_t* data, size_t size, SpObject& out, int depth,
                 std::string& error) {
  if (field.IsArray) return DecodeArray(type, field, data, size, out, depth, error);
  switch (field.Kind) {
    case SpFieldKind::Integer:
      if (size == 4) out = MakeInteger(field, static_cast<int32_t>(LoadU32(data)));
      else if (size == 8) out = MakeInteger(field, static_cast<int64_t>(LoadU64(data)));
      else {
        error = SpFieldError(type, field, "integer chunk of " + std::to_string(size) + " bytes");
        return false;
      }
      return true;
    case SpFieldKind::Double:
      if (size != 8) {
        error = SpFieldError(type, field, "double chunk of " + std::to_string(size) + " bytes");
        return false;
      }
      out = MakeDouble(data);
      return true;
    case SpFieldKind::String: out = SpObject(std::string(reinterpret_cast<const char*>(data), size)); return true;
    case SpFieldKind::Binary: out = SpObject::FromBytes(std::span<const uint8_t>(data, size)); return true;
    case SpFieldKind::Struct: return DecodeStructChunk(*field.Type, field, data, size, out, depth, error);
    case SpFieldKind::Boolean: break;
  }
  error = SpFieldError(type, field, "boolean given a data chunk");
  return false;
}

bool DecodeStruct(const SpType& type, const uint8_t* data, size_t size, SpObject& out, size_t& used, int depth,
                  std::string& error) {
  if (depth > SpCodec::MAX_DEPTH) {
    error = "type '" + type.Name() + "': nested deeper than " + std::to_string(SpCodec::MAX_DEPTH);
    return false;
  }
  if (size < 2) {
    error = "type '" + type.Name() + "': truncated header (" + std::to_string(size) + " bytes)";
    return false;
  }
  size_t slotCount = LoadU16(data);
  size_t headerSize = 2 + 2 * slotCount;
  if (headerSize > size) {
    error = "type '" + type.Name() + "': " + std::to_string(slotCount) + " slots need " + std::to_string(headerSize) +
            " bytes, have " + std::to_string(size);
    return false;
  }
  out = SpObject::CreateWithKeys(type.FiledsNames());
  SpDict* dict = out.AsSpDict();
  const std::vector<SpField>& fields = type.Fields();
  size_t cursor = 0;
  size_t dataPos = headerSize;
  int64_t tag = -1;
  for (size_t i = 0; i < slotCount; ++i) {
    uint16_t slot = LoadU16(data + 2 + 2 * i);
    ++tag;
    if (slot & 1) {
      tag += (slot - 1) / 2;
      continue;
    }
    while (cursor < fields.size() && fields[cursor].Tag < tag) ++cursor;
    const SpField* field = cursor < fields.size() && fields[cursor].Tag == tag ? &fields[cursor] : nullptr;
    if (slot != 0) {
      if (!field) continue;
      int64_t value = slot / 2 - 1;
      if (field->IsArray || (field->Kind != SpFieldKind::Integer && field->Kind != SpFieldKind::Boolean)) {
        error = SpFieldError(type, *field, "inline value on a field that needs a data chunk");
        return false;
      }
      dict->SetAt(cursor, field->Kind == SpFieldKind::Boolean ? SpObject(value != 0) : MakeInteger(*field, value));
      continue;
    }
    if (size - dataPos < 4) {
      error = "type '" + type.Name() + "': data chunk length of tag " + std::to_string(tag) + " cut short";
      return false;
    }
    uint32_t length = LoadU32(data + dataPos);
    dataPos += 4;
    if (length > size - dataPos) {
      error = "type '" + type.Name() + "': data chunk of tag " + std::to_string(tag) + " claims " + std::to_string(length) +
              " bytes, " + std::to_string(size - dataPos) + " remain";
      return false;
    }
    const uint8_t* chunk = data + dataPos;
    dataPos += length;
    if (!field) continue;
    SpObject value;
    if (!DecodeChunk(type, *field, chunk, length, value, depth, error)) return false;
    dict->SetAt(cursor, std::move(value));
  }
  used = dataPos;
  return true;
}

}  // namespace

SpDecodeResult SpCodec::DecodeFrom(const SpType& type, std::span<const uint8_t> input, SpObject& out) {
  SpDecodeResult result;
  result.ok = DecodeStruct(type, input.data(), input.size(), out, result.used, 0, result.error);
  if (!result.ok) out = SpObject();
  return result;
}

SpDecodeResult SpCodec::Decode(const SpType& type, SpStream& stream, SpObject& out) const {
  SpDecodeResult result = DecodeFrom(type, stream.Remaining(), out);
  if (result.ok) stream.SetPosition(stream.Position() + static_cast<int>(result.used));
  return result;
}

SpDecodeResult SpCodec::Decode(std::string_view typeName, SpStream& stream, SpObject& out) const {
  const SpType* type = m_manager ? m_manager->GetType(typeName) : nullptr;
  if (!type) {
    SpDecodeResult result;
    result.error = "unknown type '" + std::string(typeName) + "'";
    return result;
  }
  return Decode(*type, stream, out);
}
