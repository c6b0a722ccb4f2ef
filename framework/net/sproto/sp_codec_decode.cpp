// Decoding: every length is checked against what remains before it is used. Tables are built
// as SpDicts of their type and each field is written into its slot in place.
//
// Every value is decoded into a Null object that owns nothing (a fresh slot or element, or
// the cleared output), so values are constructed there rather than moved in: moving a
// just-built temporary would read it back wider than it was written and stall.
#include <bit>
#include <new>

#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_field_error.h"
#include "framework/net/sproto/sp_wire.h"

namespace {

using spwire::LoadU64;

// Decimals travel as scaled integers: with a DecimalScale of 100, 1234 becomes 12.34.
SpObject MakeInteger(const SpField& field, int64_t v) {
  if (field.IsDecimal()) return SpObject(static_cast<double>(v) / static_cast<double>(field.DecimalScale));
  return SpObject::FromInteger(v);
}

// Reads 8 bytes unchecked; the callers settle the size first.
SpObject MakeDouble(const uint8_t* p) { return SpObject(std::bit_cast<double>(LoadU64(p))); }

bool DecodeStruct(const SpType& type, const uint8_t* data, size_t size, SpObject& out, size_t& used, int depth,
                  std::string& error);

// A plain type's struct that fills its chunk exactly, decoded without recursion; false with
// `out` left Null on anything else, which the general path then decodes or reports.
[[gnu::always_inline]] inline bool DecodePlainChunk(const SpType& type, const uint8_t* data, size_t size, SpObject& out) {
  // Takes the reader's message, which is dropped: on failure the general path decodes the same
  // bytes again and reports the error itself.
  std::string ignored;
  spwire::StructReader reader(data, size);
  if (!reader.Open(ignored)) return false;
  new (&out) SpObject(SpObject::CreateWithKeys(type.FiledsNames()));
  SpDict& dict = *out.AsSpDict();
  const SpFieldPlan* plan = type.Plan().data();
  const size_t fieldCount = type.Plan().size();
  // The plan is walked in step with the wire, both in rising tag order, so cursor never moves
  // back. With plan tags 0, 2, 5 and wire tags 0, 3, 5, tag 3 moves cursor to the entry for 5,
  // matches nothing and is skipped; the next wire field then matches there.
  size_t cursor = 0;
  spwire::Field wire;
  bool ok = true;
  while (ok && reader.Next(wire, ignored)) {
    while (cursor < fieldCount && plan[cursor].tag < wire.tag) ++cursor;
    if (cursor == fieldCount || plan[cursor].tag != wire.tag) continue;
    SpObject& slot = dict.SlotAt(cursor);
    if (plan[cursor].op == SpFieldOp::Boolean) {
      // Booleans exist only in inline form, so one with a data chunk ends the fast path.
      ok = wire.isInline;
      if (ok) new (&slot) SpObject(wire.value != 0);
    } else if (wire.isInline) {
      new (&slot) SpObject(static_cast<int>(wire.value));
    } else {
      // Anything but a 4 or 8 byte integer is left for the general path to report.
      ok = wire.size == 4 || wire.size == 8;
      if (ok) new (&slot) SpObject(SpObject::FromInteger(spwire::LoadInteger(wire.chunk, wire.size)));
    }
  }
  // Next returns false at the end and on an error alike; an empty message tells the two apart.
  if (ok && ignored.empty() && reader.Used() == size) return true;
  // The general path constructs over out without destroying it, so the table built here has to be
  // released first.
  out = SpObject();
  return false;
}

// Here type is the struct's own type, while field belongs to the struct that contains it. In
// DecodeArray and DecodeChunk, type is the containing one.
bool DecodeStructChunk(const SpType& type, const SpField& field, const uint8_t* data, size_t size, SpObject& out,
                       int depth, std::string& error) {
  // DecodePlainChunk succeeds only when it consumed the whole chunk, so used is already right on
  // that path.
  size_t used = size;
  // The nested struct sits at depth + 1, which DecodeStruct refuses above MAX_DEPTH. At depth 64
  // the fast path is therefore passed over, and DecodeStruct reports the error.
  bool plain = type.IsPlain() && depth < SpCodec::MAX_DEPTH;
  if (!(plain && DecodePlainChunk(type, data, size, out)) &&
      !DecodeStruct(type, data, size, out, used, depth + 1, error)) {
    return false;
  }
  // A nested struct must fill its chunk exactly; only at the top level may bytes remain, and there
  // they are reported through used.
  if (used != size) {
    error = "field '" + field.Name + "': " + std::to_string(size - used) + " bytes left over after struct '" + type.Name() + "'";
    return false;
  }
  // Elements of a map field must carry their key, and for Pair their value too. Fields absent from
  // the wire leave their slots unfilled, so this can only be checked after decoding.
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
  using Layout = SpArray::Layout;
  switch (field.Kind) {
    case SpFieldKind::Integer:
    case SpFieldKind::Double: {
      size_t width = 0;
      size_t count = 0;
      if (!spwire::IntegerArrayShape(data, size, field.Kind == SpFieldKind::Double, width, count, error)) {
        error = SpFieldError(type, field, error);
        return false;
      }
      // The first byte gives the element width and the integers follow: a chunk of 9 bytes
      // starting with 4 holds two 4-byte integers.
      const uint8_t* p = data + 1;
      // Plain integers go into packed 64-bit storage. Decimals turn into doubles, so they need the
      // object layout below, as doubles do.
      if (field.Kind == SpFieldKind::Integer && !field.IsDecimal()) {
        new (&out) SpObject(SpObject::CreateArray(Layout::Integers, count));
        std::span<int64_t> values = out.AsArray()->ResizeIntegers(count);
        for (size_t i = 0; i < count; ++i, p += width) values[i] = spwire::LoadInteger(p, width);
        return true;
      }
      new (&out) SpObject(SpObject::CreateArray(Layout::Objects, count));
      std::span<SpObject> items = out.AsArray()->ResizeObjects(count);
      for (size_t i = 0; i < count; ++i, p += width) {
        new (&items[i]) SpObject(field.Kind == SpFieldKind::Double ? MakeDouble(p) : MakeInteger(field, spwire::LoadInteger(p, width)));
      }
      return true;
    }
    case SpFieldKind::Boolean: {
      // Booleans take one byte each, so the chunk size is the element count. Any nonzero byte is
      // stored as 1.
      new (&out) SpObject(SpObject::CreateArray(Layout::Booleans, size));
      std::span<uint8_t> values = out.AsArray()->ResizeBooleans(size);
      for (size_t i = 0; i < size; ++i) values[i] = data[i] != 0;
      return true;
    }
    case SpFieldKind::String:
    case SpFieldKind::Binary:
    case SpFieldKind::Struct: {
      // Counted first, so the elements are written in place into storage of the right size.
      size_t count = 0;
      // This walk also checks each element's length prefix, so in the second one only a struct
      // element can still fail.
      if (!spwire::ForEachChunkElement(data, size, error, [&](const uint8_t*, size_t) {
            ++count;
            return true;
          })) {
        error = SpFieldError(type, field, error);
        return false;
      }
      new (&out) SpObject(SpObject::CreateArray(Layout::Objects, count));
      std::span<SpObject> items = out.AsArray()->ResizeObjects(count);
      size_t index = 0;
      // The same bytes are walked again, so index stays below count. Depth is passed on unchanged:
      // an array adds no nesting level of its own, only the structs inside it do.
      return spwire::ForEachChunkElement(data, size, error, [&](const uint8_t* element, size_t length) {
        SpObject& item = items[index++];
        if (field.Kind == SpFieldKind::Struct) return DecodeStructChunk(*field.Type, field, element, length, item, depth, error);
        std::string_view text(reinterpret_cast<const char*>(element), length);
        new (&item) SpObject(field.Kind == SpFieldKind::String ? SpObject(text) : SpObject::FromBytes(text));
        return true;
      });
    }
  }
  // Each case above returns, so only a Kind without a case gets here.
  return false;
}

// Takes the fields that DecodeStruct does not handle directly, such as arrays, decimals and
// doubles, and reports chunks that do not suit their field.
bool DecodeChunk(const SpType& type, const SpField& field, const uint8_t* data, size_t size, SpObject& out, int depth,
                 std::string& error) {
  if (field.IsArray) return DecodeArray(type, field, data, size, out, depth, error);
  switch (field.Kind) {
    case SpFieldKind::Integer:
      // The size is tested again because DecodeStruct sends integers of any other size here to be
      // reported.
      if (size != 4 && size != 8) {
        error = SpFieldError(type, field, "integer chunk of " + std::to_string(size) + " bytes");
        return false;
      }
      new (&out) SpObject(MakeInteger(field, spwire::LoadInteger(data, size)));
      return true;
    case SpFieldKind::Double:
      if (size != 8) {
        error = SpFieldError(type, field, "double chunk of " + std::to_string(size) + " bytes");
        return false;
      }
      new (&out) SpObject(MakeDouble(data));
      return true;
    case SpFieldKind::String: new (&out) SpObject(std::string_view(reinterpret_cast<const char*>(data), size)); return true;
    case SpFieldKind::Binary: new (&out) SpObject(SpObject::FromBytes(std::span<const uint8_t>(data, size))); return true;
    case SpFieldKind::Struct: return DecodeStructChunk(*field.Type, field, data, size, out, depth, error);
    case SpFieldKind::Boolean: break;
  }
  error = SpFieldError(type, field, "boolean given a data chunk");
  return false;
}

// Requires out to be a Null object and error to be empty. The top level is depth 0, so 64 levels
// may nest below it. On failure out can hold a partly filled table, which DecodeFrom clears, and
// used is not written.
bool DecodeStruct(const SpType& type, const uint8_t* data, size_t size, SpObject& out, size_t& used, int depth,
                  std::string& error) {
  if (depth > SpCodec::MAX_DEPTH) {
    error = "type '" + type.Name() + "': nested deeper than " + std::to_string(SpCodec::MAX_DEPTH);
    return false;
  }
  spwire::StructReader reader(data, size);
  // Puts the type name in front of the reader's messages. Field errors get their context where
  // they are made, so those paths return false directly.
  auto fail = [&] {
    error = "type '" + type.Name() + "': " + error;
    return false;
  };
  if (!reader.Open(error)) return fail();
  new (&out) SpObject(SpObject::CreateWithKeys(type.FiledsNames()));
  SpDict& dict = *out.AsSpDict();
  // Locals, not the vectors: text copied into a slot may alias anything reachable by address,
  // which would make the compiler reload the vectors after every field.
  const SpField* fields = type.Fields().data();
  const SpFieldPlan* plan = type.Plan().data();
  const size_t fieldCount = type.Plan().size();
  size_t cursor = 0;
  spwire::Field wire;
  while (reader.Next(wire, error)) {
    while (cursor < fieldCount && plan[cursor].tag < wire.tag) ++cursor;
    if (cursor == fieldCount || plan[cursor].tag != wire.tag) continue;  // unknown to this reader
    const SpFieldPlan& kind = plan[cursor];
    // The table is created with the type's own keys, so a plan index is also its slot index and no
    // name lookup is needed.
    SpObject& slot = dict.SlotAt(cursor);
    if (wire.isInline) {
      // Only a single integer, decimal or not, or a boolean may come inline; every other kind
      // needs a chunk.
      if (kind.isArray || (kind.kind != SpFieldKind::Integer && kind.kind != SpFieldKind::Boolean)) {
        error = SpFieldError(type, fields[cursor], "inline value on a field that needs a data chunk");
        return false;
      }
      if (kind.kind == SpFieldKind::Boolean) new (&slot) SpObject(wire.value != 0);
      else if (!kind.isDecimal) new (&slot) SpObject(static_cast<int>(wire.value));
      else new (&slot) SpObject(MakeInteger(fields[cursor], wire.value));
    } else if (kind.op == SpFieldOp::Text && kind.kind == SpFieldKind::String) {
      // Common chunk forms are handled here, and whatever does not match falls through to
      // DecodeChunk at the end of the chain.
      new (&slot) SpObject(std::string_view(reinterpret_cast<const char*>(wire.chunk), wire.size));
    } else if (kind.op == SpFieldOp::Integer && (wire.size == 4 || wire.size == 8)) {
      new (&slot) SpObject(SpObject::FromInteger(spwire::LoadInteger(wire.chunk, wire.size)));
    } else if (kind.op == SpFieldOp::Struct) {
      if (!DecodeStructChunk(*fields[cursor].Type, fields[cursor], wire.chunk, wire.size, slot, depth, error)) return false;
    } else if (!DecodeChunk(type, fields[cursor], wire.chunk, wire.size, slot, depth, error)) {
      return false;
    }
  }
  // The loop ends the same way at the last field and on a reader error, and only the message tells
  // them apart. This works because error is empty on entry and the fast path keeps its messages to
  // itself.
  if (!error.empty()) return fail();
  used = reader.Used();
  return true;
}

}  // namespace

SpDecodeResult SpCodec::DecodeFrom(const SpType& type, std::span<const uint8_t> input, SpObject& out) {
  SpDecodeResult result;
  // Clearing first meets DecodeStruct's need for a Null object; clearing again on failure keeps a
  // half-decoded table from the caller.
  out = SpObject();
  result.ok = DecodeStruct(type, input.data(), input.size(), out, result.used, 0, result.error);
  if (!result.ok) out = SpObject();
  return result;
}

SpDecodeResult SpCodec::Decode(const SpType& type, SpStream& stream, SpObject& out) const {
  SpDecodeResult result = DecodeFrom(type, stream.Remaining(), out);
  // A failed decode leaves the position where it was, so the caller can still read the same bytes.
  if (result.ok) stream.SetPosition(stream.Position() + static_cast<int>(result.used));
  return result;
}

SpDecodeResult SpCodec::Decode(std::string_view typeName, SpStream& stream, SpObject& out) const {
  // A codec without a manager reports every name as unknown. In that case, neither the stream nor
  // out is touched.
  const SpType* type = m_manager ? m_manager->GetType(typeName) : nullptr;
  if (!type) {
    SpDecodeResult result;
    result.error = "unknown type '" + std::string(typeName) + "'";
    return result;
  }
  return Decode(*type, stream, out);
}
