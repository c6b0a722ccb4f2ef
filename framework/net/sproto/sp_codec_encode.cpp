// Encoding: one pass that writes while the output has room and keeps counting after it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_field_error.h"
#include "framework/net/sproto/sp_wire.h"

namespace {

using spwire::Writer;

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

// A plain type's table of its own keys as a chunk, written without recursion; false (nothing
// written) when it is not such a table or a value is not of its field's kind.
[[gnu::always_inline]] inline bool EncodePlainChunk(const SpType& type, const SpObject& obj, Writer& w) {
  const SpDict* dict = obj.AsSpDict();
  if (!type.IsPlain() || !dict || &dict->Keys() != type.FiledsNames().get()) return false;
  const SpFieldPlan* plan = type.Plan().data();
  const size_t fieldCount = type.Plan().size();
  uint16_t header[1 + 2 * SpType::PLAIN_FIELDS];
  uint32_t chunks = 0;  // bit i: field i's integer needs a data chunk
  size_t words = 1;
  int prevTag = -1;
  for (size_t i = 0; i < fieldCount; ++i) {
    const SpObject& value = dict->SlotAt(i);
    if (value.IsNull()) continue;
    uint16_t slot;
    if (plan[i].op == SpFieldOp::Integer) {
      if (!value.IsInteger()) return false;
      slot = spwire::IntegerSlot(value.AsLong());
      if (slot == 0) chunks |= 1u << i;
    } else {
      if (!value.IsBoolean()) return false;
      slot = spwire::BooleanSlot(value.AsBoolean());
    }
    if (plan[i].tag > prevTag + 1) header[words++] = spwire::SkipSlot(plan[i].tag, prevTag);
    prevTag = plan[i].tag;
    header[words++] = slot;
  }
  header[0] = static_cast<uint16_t>(words - 1);
  size_t at = w.BeginChunk();
  w.PutU16s(header, words);
  for (; chunks; chunks &= chunks - 1) w.PutIntegerChunk(dict->SlotAt(static_cast<size_t>(std::countr_zero(chunks))).AsLong());
  w.EndChunk(at);
  return true;
}

bool EncodeStructChunk(const SpType& type, const SpField& field, const SpObject& value, Writer& w, int depth,
                       std::string& error) {
  if (!value.IsTable()) {
    error = SpFieldError(type, field, std::string("expected a table, got ") + TypeNameOf(value));
    return false;
  }
  if (depth < SpCodec::MAX_DEPTH && EncodePlainChunk(*field.Type, value, w)) return true;
  size_t at = w.BeginChunk();
  if (!EncodeStruct(*field.Type, value, w, depth + 1, error)) return false;
  w.EndChunk(at);
  return true;
}

bool EncodeScalarChunk(const SpType& type, const SpField& field, const SpObject& value, Writer& w, int depth,
                       std::string& error) {
  switch (field.Kind) {
    case SpFieldKind::Integer: {
      int64_t v;
      if (!ToInteger(type, field, value, v, error)) return false;
      w.PutIntegerChunk(v);
      return true;
    }
    case SpFieldKind::Double:
      if (!value.IsDouble() && !value.IsInteger()) {
        error = SpFieldError(type, field, std::string("expected a double, got ") + TypeNameOf(value));
        return false;
      }
      w.PutDoubleChunk(value.AsDouble());
      return true;
    case SpFieldKind::String:
    case SpFieldKind::Binary: {
      if (!value.IsString() && !value.IsBytes()) {
        error = SpFieldError(type, field, std::string("expected a string, got ") + TypeNameOf(value));
        return false;
      }
      std::string_view text = value.AsString();
      if (text.size() > UINT32_MAX) {
        error = SpFieldError(type, field, "string longer than 4 GiB");
        return false;
      }
      w.PutTextChunk(text.data(), text.size());
      return true;
    }
    case SpFieldKind::Struct: return EncodeStructChunk(type, field, value, w, depth, error);
    case SpFieldKind::Boolean: break;
  }
  error = SpFieldError(type, field, "boolean has no data chunk");
  return false;
}

bool EncodeIntegerArray(const SpType& type, const SpField& field, const SpArray& items, Writer& w, std::string& error) {
  // Packed plain integers go straight to the wire form.
  if (!field.IsDecimal() && items.GetLayout() == SpArray::Layout::Integers) {
    w.PutIntegerArrayBody(items.Integers());
    return true;
  }
  if (items.Count() == 0) return true;
  bool ok = true;
  bool wide = false;
  items.ForEach([&](const SpObject& item) {
    int64_t v = 0;
    ok = ok && ToInteger(type, field, item, v, error);
    wide = wide || !spwire::FitsInt32(v);
  });
  if (!ok) return false;
  w.PutByte(wide ? 8 : 4);
  items.ForEach([&](const SpObject& item) {
    int64_t v = 0;
    (void)ToInteger(type, field, item, v, error);
    if (wide) w.PutU64(static_cast<uint64_t>(v));
    else w.PutU32(static_cast<uint32_t>(static_cast<int32_t>(v)));
  });
  return true;
}

bool EncodeArrayBody(const SpType& type, const SpField& field, const SpArray& items, Writer& w, int depth,
                     std::string& error) {
  auto elementError = [&](const char* what, const SpObject& item) {
    error = SpFieldError(type, field, std::string("expected a ") + what + " element, got " + TypeNameOf(item));
    return false;
  };
  switch (field.Kind) {
    case SpFieldKind::Integer: return EncodeIntegerArray(type, field, items, w, error);
    case SpFieldKind::Double: {
      if (items.Count() == 0) return true;
      w.PutByte(8);
      bool ok = true;
      items.ForEach([&](const SpObject& item) {
        if (!ok) return;
        if (!item.IsDouble() && !item.IsInteger()) ok = elementError("double", item);
        else w.PutU64(std::bit_cast<uint64_t>(item.AsDouble()));
      });
      return ok;
    }
    case SpFieldKind::Boolean: {
      if (items.GetLayout() == SpArray::Layout::Booleans) {
        w.Put(items.Booleans().data(), items.Count());
        return true;
      }
      bool ok = true;
      items.ForEach([&](const SpObject& item) {
        if (!ok) return;
        if (!item.IsBoolean()) ok = elementError("boolean", item);
        else w.PutByte(item.AsBoolean() ? 1 : 0);
      });
      return ok;
    }
    case SpFieldKind::String:
    case SpFieldKind::Binary:
    case SpFieldKind::Struct: {
      // Packed elements are integers or booleans, which these kinds refuse.
      if (items.GetLayout() != SpArray::Layout::Objects) {
        return items.Count() == 0 || EncodeScalarChunk(type, field, items.At(0), w, depth, error);
      }
      // Each element is length-prefixed exactly as a scalar chunk would be.
      for (const SpObject& item : items.Objects()) {
        if (field.Kind == SpFieldKind::Struct) {
          if (!EncodeStructChunk(type, field, item, w, depth, error)) return false;
          continue;
        }
        if (item.IsString() || item.IsBytes()) {
          std::string_view text = item.AsString();
          if (text.size() <= UINT32_MAX) {
            w.PutTextChunk(text.data(), text.size());
            continue;
          }
        }
        if (!EncodeScalarChunk(type, field, item, w, depth, error)) return false;
      }
      return true;
    }
  }
  return false;
}

// A field whose value did not go inline: arrays, decimals, doubles, oversized text and every
// value of the wrong kind, which is reported here in tag order.
bool EncodeGeneralField(const SpType& type, const SpFieldPlan& kind, const SpField& field, const SpObject& value,
                        Writer& w, int depth, std::string& error) {
  if (kind.isArray) {
    if (!value.IsArray()) {
      error = SpFieldError(type, field, std::string("expected an array, got ") + TypeNameOf(value));
      return false;
    }
    size_t at = w.BeginChunk();
    if (!EncodeArrayBody(type, field, *value.AsArray(), w, depth, error)) return false;
    if (!w.EndChunk(at)) {
      error = SpFieldError(type, field, "array longer than 4 GiB");
      return false;
    }
    return true;
  }
  if (kind.kind == SpFieldKind::Boolean) {
    error = SpFieldError(type, field, std::string("expected a boolean, got ") + TypeNameOf(value));
    return false;
  }
  return EncodeScalarChunk(type, field, value, w, depth, error);
}

// Inline form of a decimal field, 0 when it needs a data chunk or is in error (both are left
// to the data pass, which reports the error in its place).
uint16_t DecimalSlot(const SpType& type, const SpField& field, const SpObject& value) {
  int64_t v = 0;
  std::string ignored;
  return ToInteger(type, field, value, v, ignored) ? spwire::IntegerSlot(v) : 0;
}

// The data of a field in its common forms, written with the caller's local writer; false with
// nothing written when the value needs the general path (which also reports a wrong kind).
[[gnu::always_inline]] inline bool PutCommonField(const SpFieldPlan& kind, const SpField& field, const SpObject& value,
                                                  int depth, Writer& out) {
  // Plain structs skip the recursion, so they check its depth bound here.
  const bool plainNests = depth < SpCodec::MAX_DEPTH;
  switch (kind.op) {
    case SpFieldOp::Integer:
      if (!value.IsInteger()) return false;
      out.PutIntegerChunk(value.AsLong());
      return true;
    case SpFieldOp::Text: {
      if (!value.IsString() && !value.IsBytes()) return false;
      std::string_view text = value.AsString();
      if (text.size() > UINT32_MAX) return false;
      out.PutTextChunk(text.data(), text.size());
      return true;
    }
    case SpFieldOp::Double:
      if (!value.IsDouble()) return false;
      out.PutDoubleChunk(value.AsDouble());
      return true;
    case SpFieldOp::Struct: return plainNests && EncodePlainChunk(*field.Type, value, out);
    default: break;
  }
  const SpArray* items = value.AsArray();
  if (!items) return false;
  Writer attempt = out;  // committed only when every element fits the fast form
  size_t at = attempt.BeginChunk();
  switch (kind.op) {
    case SpFieldOp::IntegerArray:
      if (items->GetLayout() != SpArray::Layout::Integers) return false;
      attempt.PutIntegerArrayBody(items->Integers());
      break;
    case SpFieldOp::BooleanArray:
      if (items->GetLayout() != SpArray::Layout::Booleans) return false;
      attempt.Put(items->Booleans().data(), items->Count());
      break;
    case SpFieldOp::TextArray:
      // A packed array holds no text; the general path names its first element.
      if (items->GetLayout() != SpArray::Layout::Objects && items->Count() != 0) return false;
      for (const SpObject& item : items->Objects()) {
        if (!item.IsString() && !item.IsBytes()) return false;
        std::string_view text = item.AsString();
        if (text.size() > UINT32_MAX) return false;
        attempt.PutTextChunk(text.data(), text.size());
      }
      break;
    case SpFieldOp::StructArray:
      if (!plainNests || !field.Type->IsPlain()) return false;
      if (items->GetLayout() != SpArray::Layout::Objects && items->Count() != 0) return false;
      for (const SpObject& item : items->Objects()) {
        if (!EncodePlainChunk(*field.Type, item, attempt)) return false;
      }
      break;
    default: return false;
  }
  if (!attempt.EndChunk(at)) return false;
  out = attempt;
  return true;
}

// Structs with more fields than this gather their header on the heap.
constexpr size_t STACK_FIELDS = 64;

struct PendingField {
  const SpObject* value;
  size_t index;
};

struct Gathered {
  size_t words;  // header words, the count included
  size_t pending;
};

// The first pass, apart from the second so that its loop keeps everything in registers.
template <typename ValueOf>
[[gnu::noinline]] Gathered GatherSlots(const SpType& type, uint16_t* header, PendingField* pending, ValueOf valueOf) {
  const SpFieldPlan* plan = type.Plan().data();
  const size_t fieldCount = type.Plan().size();
  size_t words = 1;
  size_t pendingCount = 0;
  int prevTag = -1;
  for (size_t i = 0; i < fieldCount; ++i) {
    const SpObject* value = valueOf(i);
    if (!value || value->IsNull()) continue;
    const SpFieldPlan& kind = plan[i];
    if (kind.tag > prevTag + 1) header[words++] = spwire::SkipSlot(kind.tag, prevTag);
    prevTag = kind.tag;
    uint16_t slot = 0;
    switch (kind.op) {
      case SpFieldOp::Integer:
        if (value->IsInteger()) slot = spwire::IntegerSlot(value->AsLong());
        break;
      case SpFieldOp::Boolean:
        if (value->IsBoolean()) slot = spwire::BooleanSlot(value->AsBoolean());
        break;
      case SpFieldOp::Other:
        if (kind.isDecimal && !kind.isArray) slot = DecimalSlot(type, type.Fields()[i], *value);
        break;
      default: break;
    }
    header[words++] = slot;
    if (slot == 0) pending[pendingCount++] = {value, i};
  }
  header[0] = static_cast<uint16_t>(words - 1);
  return {words, pendingCount};
}

// Two passes: the first builds the whole slot header in a local array (inline integers and
// booleans complete, a skip word before each gap) and lists the fields with data; the header
// is written in one store, then the second pass writes each listed field's chunk. The common
// forms write through a local copy of the writer whose address never escapes, so it stays in
// registers: the output's byte stores may alias any memory that has an address, and would make
// the compiler reload the writer after each one.
bool EncodeStruct(const SpType& type, const SpObject& obj, Writer& w, int depth, std::string& error) {
  if (depth > SpCodec::MAX_DEPTH) {
    error = "type '" + type.Name() + "': nested deeper than " + std::to_string(SpCodec::MAX_DEPTH);
    return false;
  }
  const SpField* fields = type.Fields().data();
  const SpFieldPlan* plan = type.Plan().data();
  const size_t fieldCount = type.Plan().size();
  const SpDict* dict = obj.AsSpDict();
  // A table of this very type holds field i in slot i: no lookup by name.
  const bool sameKeys = dict && &dict->Keys() == type.FiledsNames().get();

  uint16_t stackHeader[1 + 2 * STACK_FIELDS];
  PendingField stackPending[STACK_FIELDS];
  std::unique_ptr<uint16_t[]> heapHeader;
  std::unique_ptr<PendingField[]> heapPending;
  uint16_t* header = stackHeader;
  PendingField* pending = stackPending;
  if (fieldCount > STACK_FIELDS) {
    heapHeader.reset(new uint16_t[1 + 2 * fieldCount]);
    heapPending.reset(new PendingField[fieldCount]);
    header = heapHeader.get();
    pending = heapPending.get();
  }
  Gathered gathered = sameKeys ? GatherSlots(type, header, pending, [&](size_t i) { return &dict->SlotAt(i); })
                               : GatherSlots(type, header, pending, [&](size_t i) { return obj.Get(fields[i].Name); });
  const size_t words = gathered.words;
  const size_t pendingCount = gathered.pending;
  Writer out = w;
  out.PutU16s(header, words);
  for (size_t k = 0; k < pendingCount; ++k) {
    const SpObject& value = *pending[k].value;
    const size_t i = pending[k].index;
    if (PutCommonField(plan[i], fields[i], value, depth, out)) continue;
    w = out;
    if (!EncodeGeneralField(type, plan[i], fields[i], value, w, depth, error)) return false;
    out = w;
  }
  w = out;
  return true;
}

}  // namespace

SpEncodeResult SpCodec::EncodeTo(const SpType& type, const SpObject& obj, uint8_t* out, size_t capacity) {
  SpEncodeResult result;
  if (!obj.IsTable()) {
    result.error = "type '" + type.Name() + "': expected a table, got " + TypeNameOf(obj);
    return result;
  }
  Writer w(out, capacity);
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
