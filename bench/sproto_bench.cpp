// Sproto through the SpObject value model beside the same wire core fed from plain C++
// structs of the same fields (the bound the value model can reach), in one run:
//   small   a 67-byte message, encode+pack and unpack+decode
//   wide    a 40-field struct with nested arrays, encode and decode
//   hello   the "sayhello" request (SpRpc::Request) and its response (SpRpc::Dispatch)
//   bulk    10,000 integers plus 64 KiB of binary, encode and decode
// and memcpy of the small message's bytes as the physical floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_rpc.h"
#include "framework/net/sproto/sp_session_table.h"
#include "framework/net/sproto/sp_stream_cache.h"
#include "framework/net/sproto/sp_wire.h"
#include "framework/net/sproto/sproto_builtin.h"

namespace {

using ArgType = SpObject::ArgType;
using spwire::Writer;

// ---- schema and SpObject values ----

std::string Schema() {
  std::string text =
      ".Point { x 0 : integer  y 1 : integer }\n"
      ".Small { id 0 : integer  name 1 : string  level 2 : integer  exp 3 : integer  online 4 : boolean  pos 5 : Point }\n"
      ".Bulk { ints 0 : *integer  data 1 : binary }\n"
      ".Wide {\n";
  // The order of kinds is a contract: WideObject, WideStruct, EncodeWide and DecodeWide each
  // switch on i % 8 with the same meaning. Reordering this list means changing all four.
  const char* kinds[] = {"integer", "string", "boolean", "double", "*integer", "*string", "Point", "*Point"};
  for (int i = 0; i < 40; ++i) {
    std::string tag = std::to_string(i);
    // For i = 13, 13 % 8 is 5, which gives the line "f13 13 : *string".
    text.append("  f").append(tag).append(" ").append(tag).append(" : ").append(kinds[i % 8]).append("\n");
  }
  return text + "}\n";
}

const SpTypeManager& Types() {
  // The schema is parsed on the first call. The shared_ptr is allocated with new and not deleted,
  // so type pointers and references taken from it hold until the process ends.
  static const auto* schema = new std::shared_ptr<const SpTypeManager>(SpTypeManager::Import(Schema()).manager);
  return **schema;
}

// A table of `type` as the codec builds one: fields in schema order, one slot each.
SpObject Typed(const char* type) { return SpObject::CreateWithKeys(Types().GetType(type)->FiledsNames()); }

SpObject TypedPoint(int x, int y) {
  SpObject point = Typed("Point");
  point.Insert("x", x);
  point.Insert("y", y);
  return point;
}

std::string FieldText(int i) { return "field value " + std::to_string(i); }

// These values must equal those in SmallStruct, or Agreed aborts before the struct rows start
// timing.
SpObject SmallObject() {
  SpObject value = Typed("Small");
  value.Insert("id", 100234);
  value.Insert("name", "hero_of_the_day");
  value.Insert("level", 42);
  value.Insert("exp", 1234567);
  value.Insert("online", true);
  value.Insert("pos", TypedPoint(10, -3));
  return value;
}

// Must stay in step with WideStruct, value for value. Field f0 is 0 and f8 is 800024, so the
// integer fields cover both a number that fits in a slot and ones that need a chunk. Of the
// booleans f2, f10, f18, f26 and f34, just f18 is true, as 18 is divisible by 3.
SpObject WideObject() {
  SpObject value = Typed("Wide");
  for (int i = 0; i < 40; ++i) {
    std::string key = "f" + std::to_string(i);
    switch (i % 8) {
      case 0: value.Insert(key, i * 100003); break;
      case 1: value.Insert(key, FieldText(i)); break;
      case 2: value.Insert(key, i % 3 == 0); break;
      case 3: value.Insert(key, i * 1.25); break;
      case 4: value.Insert(key, SpObject(ArgType::Array, {1, 70000, -5, i})); break;
      case 5: value.Insert(key, SpObject(ArgType::Array, {"a", "bb", "ccc"})); break;
      case 6: value.Insert(key, TypedPoint(i, -i)); break;
      case 7: value.Insert(key, SpObject(ArgType::Array, {TypedPoint(1, 2), TypedPoint(3, 4)})); break;
    }
  }
  return value;
}

std::vector<int64_t> BulkInts() {
  std::vector<int64_t> ints(10000);
  // Spreads the values over -50000 to 49999 without a random source, so both paths get the same
  // input. For i = 13, 102947 % 100000 - 50000 gives -47053.
  for (size_t i = 0; i < ints.size(); ++i) ints[i] = static_cast<int64_t>(i * 7919 % 100000) - 50000;
  return ints;
}

std::string BulkData() {
  std::string data(64 * 1024, '\0');
  // The bytes run from 1 to 251, so none is zero, and the pattern repeats after 251 bytes. The
  // first two are 8 and 139.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131 + 7) % 251 + 1);
  return data;
}

SpObject BulkObject() {
  SpObject value = Typed("Bulk");
  SpObject ints = SpObject::CreateArray();
  // Elements are appended one at a time, which is setup work done before the timed loop.
  for (int64_t v : BulkInts()) ints.Append(SpObject::FromInteger(v));
  value.Insert("ints", std::move(ints));
  value.Insert("data", SpObject::FromBytes(BulkData()));
  return value;
}

// ---- the same messages as plain structs, through the wire core ----

struct Point {
  int64_t x = 0;
  int64_t y = 0;
};

// SmallStruct fills this by position, so the members must keep this order.
struct Small {
  int64_t id = 0;
  std::string name;
  int64_t level = 0;
  int64_t exp = 0;
  bool online = false;
  Point pos;
};

// Field i of the 40 is member [i / 8] of the array of its kind i % 8.
struct Wide {
  int64_t ints[5] = {};
  std::string strings[5];
  bool bools[5] = {};
  double doubles[5] = {};
  std::vector<int64_t> intArrays[5];
  std::vector<std::string> stringArrays[5];
  Point points[5];
  std::vector<Point> pointArrays[5];
};

struct Bulk {
  std::vector<int64_t> ints;
  std::string data;
};

// A sproto struct is a field count, one 16-bit slot per field, then the chunks of the fields that
// did not fit. A slot of 0 says the value is in a chunk, and the reader matches chunks to zero
// slots by order, so chunks must follow tag order. For {10, -3}, x sits in its slot and y takes a
// chunk: 2 + 4 + 8 = 14 bytes.
void EncodePoint(const Point& p, Writer& w) {
  // The last tag written; -1 puts the start just before tag 0, and each struct begins again from
  // there.
  int prev = -1;
  uint16_t sx = spwire::IntegerSlot(p.x), sy = spwire::IntegerSlot(p.y);
  w.PutU16(2);
  w.PutSlot(0, prev, sx);
  w.PutSlot(1, prev, sy);
  if (!sx) w.PutIntegerChunk(p.x);
  if (!sy) w.PutIntegerChunk(p.y);
}

void EncodePointChunk(const Point& p, Writer& w) {
  // The length in front of a chunk is unknown until the body is written, so the start position is
  // kept and EndChunk completes the chunk from it.
  size_t at = w.BeginChunk();
  EncodePoint(p, w);
  w.EndChunk(at);
}

// With the values of SmallStruct the count and slots take 14 bytes, id 8, name 4 + 15, exp 8 and
// pos 4 + 14, which makes the 67 bytes of the message. level and online stay in their slots.
void EncodeSmall(const Small& s, Writer& w) {
  int prev = -1;
  // Each slot is worked out once and used twice: it is written now, and later its being zero
  // decides whether a chunk follows. The two uses must agree or the reader pairs chunks with the
  // wrong fields.
  uint16_t id = spwire::IntegerSlot(s.id), level = spwire::IntegerSlot(s.level), exp = spwire::IntegerSlot(s.exp);
  w.PutU16(6);
  w.PutSlot(0, prev, id);
  // Text has no inline form, so its slot is 0 even for an empty string, and the chunk below is
  // written without a test.
  w.PutSlot(1, prev, 0);
  w.PutSlot(2, prev, level);
  w.PutSlot(3, prev, exp);
  w.PutSlot(4, prev, spwire::BooleanSlot(s.online));
  w.PutSlot(5, prev, 0);
  if (!id) w.PutIntegerChunk(s.id);
  w.PutTextChunk(s.name.data(), s.name.size());
  if (!level) w.PutIntegerChunk(s.level);
  if (!exp) w.PutIntegerChunk(s.exp);
  EncodePointChunk(s.pos, w);
}

// Runs over the fields three times: work out the slots, write them, then write the chunks. The
// slots have to come first as a block, so a field's chunk can't be written beside its slot.
void EncodeWide(const Wide& v, Writer& w) {
  int prev = -1;
  uint16_t slots[40];
  for (int i = 0; i < 40; ++i) {
    int k = i / 8;
    switch (i % 8) {
      case 0: slots[i] = spwire::IntegerSlot(v.ints[k]); break;
      case 2: slots[i] = spwire::BooleanSlot(v.bools[k]); break;
      // Text, doubles, arrays and nested structs go to chunks; 0 marks that.
      default: slots[i] = 0;
    }
  }
  w.PutU16(40);
  for (int i = 0; i < 40; ++i) w.PutSlot(i, prev, slots[i]);
  for (int i = 0; i < 40; ++i) {
    // An inline value is already complete. Booleans leave here too, which is why the switch below
    // has no case 2.
    if (slots[i]) continue;
    int k = i / 8;
    switch (i % 8) {
      case 0: w.PutIntegerChunk(v.ints[k]); break;
      case 1: w.PutTextChunk(v.strings[k].data(), v.strings[k].size()); break;
      case 3: w.PutDoubleChunk(v.doubles[k]); break;
      case 4: {
        size_t at = w.BeginChunk();
        w.PutIntegerArrayBody(v.intArrays[k]);
        w.EndChunk(at);
        break;
      }
      case 5: {
        size_t at = w.BeginChunk();
        // Each string carries its own length inside the outer chunk. "a", "bb" and "ccc" take 5 +
        // 6 + 7 = 18 bytes of body.
        for (const std::string& s : v.stringArrays[k]) w.PutTextChunk(s.data(), s.size());
        w.EndChunk(at);
        break;
      }
      case 6: EncodePointChunk(v.points[k], w); break;
      case 7: {
        size_t at = w.BeginChunk();
        // The same nesting as for strings: each point is a whole struct with its own length,
        // inside the array's chunk.
        for (const Point& p : v.pointArrays[k]) EncodePointChunk(p, w);
        w.EndChunk(at);
        break;
      }
    }
  }
}

void EncodeBulk(const Bulk& b, Writer& w) {
  int prev = -1;
  w.PutU16(2);
  // Both fields live in chunks, so both slots are 0, and ints must be written before data to match
  // the tags.
  w.PutSlot(0, prev, 0);
  w.PutSlot(1, prev, 0);
  size_t at = w.BeginChunk();
  w.PutIntegerArrayBody(b.ints);
  w.EndChunk(at);
  w.PutTextChunk(b.data.data(), b.data.size());
}

// Decoders keep the core's checks; a failure aborts, since these inputs are known good.
void Check(bool ok) {
  // A plain test, unlike assert, stays in builds that define NDEBUG, so the timed decoders pay for
  // their checks there as well.
  if (!ok) std::abort();
}

// Turns either form of an integer into int64_t. In the small message pos.x = 10 arrives inline,
// while pos.y = -3 arrives as a 4-byte chunk.
int64_t Integer(const spwire::Field& f) {
  if (f.isInline) return f.value;
  // The width is checked before LoadInteger reads from the chunk.
  Check(f.size == 4 || f.size == 8);
  return spwire::LoadInteger(f.chunk, f.size);
}

// Returns the bytes consumed, so a caller holding a chunk can check that the struct fills it
// exactly. Tags other than 0 and 1 are passed over, and a field that is absent leaves its member
// as it was.
size_t DecodePoint(const uint8_t* data, size_t size, Point& p) {
  spwire::StructReader r(data, size);
  std::string error;
  Check(r.Open(error));
  spwire::Field f;
  while (r.Next(f, error)) {
    if (f.tag == 0) p.x = Integer(f);
    else if (f.tag == 1) p.y = Integer(f);
  }
  // Next returns false at the end and on a failure alike; the error text tells the two apart, so
  // this test has to follow the loop.
  Check(error.empty());
  return r.Used();
}

size_t DecodeSmall(const uint8_t* data, size_t size, Small& s) {
  spwire::StructReader r(data, size);
  std::string error;
  Check(r.Open(error));
  spwire::Field f;
  while (r.Next(f, error)) {
    switch (f.tag) {
      case 0: s.id = Integer(f); break;
      // The text is copied, so s doesn't depend on the input buffer, which the small row hands
      // back after decoding.
      case 1: s.name.assign(reinterpret_cast<const char*>(f.chunk), f.size); break;
      case 2: s.level = Integer(f); break;
      case 3: s.exp = Integer(f); break;
      case 4: s.online = f.value != 0; break;
      // A nested struct that ends before its chunk does counts as a failure.
      case 5: Check(DecodePoint(f.chunk, f.size, s.pos) == f.size); break;
    }
  }
  Check(error.empty());
  return r.Used();
}

void DecodeIntegers(const spwire::Field& f, std::vector<int64_t>& out) {
  size_t width = 0, count = 0;
  std::string error;
  // Finds the element width and count from the chunk before anything is read. Four integers of 4
  // bytes come as 17 bytes: one for the width and 16 of data.
  Check(spwire::IntegerArrayShape(f.chunk, f.size, false, width, count, error));
  // Sizing once lets the loop store by index, without growth checks.
  out.resize(count);
  // Steps over the leading width byte.
  const uint8_t* p = f.chunk + 1;
  for (size_t i = 0; i < count; ++i, p += width) out[i] = spwire::LoadInteger(p, width);
}

// Expects a fresh Wide: the string and point arrays are appended to, so decoding into a used one
// would add to the old elements.
void DecodeWide(const uint8_t* data, size_t size, Wide& v) {
  spwire::StructReader r(data, size);
  std::string error;
  Check(r.Open(error));
  spwire::Field f;
  while (r.Next(f, error)) {
    // Keeps k within 0 to 4, the bounds of the member arrays. Tag 13 gives k = 1 and kind 5, which
    // is stringArrays[1].
    if (f.tag >= 40) continue;
    size_t k = static_cast<size_t>(f.tag / 8);
    switch (f.tag % 8) {
      case 0: v.ints[k] = Integer(f); break;
      case 1: v.strings[k].assign(reinterpret_cast<const char*>(f.chunk), f.size); break;
      case 2: v.bools[k] = f.value != 0; break;
      // Reads the eight bytes as an integer and reinterprets the bits; a numeric conversion would
      // change the value.
      case 3: v.doubles[k] = std::bit_cast<double>(spwire::LoadU64(f.chunk)); break;
      case 4: DecodeIntegers(f, v.intArrays[k]); break;
      case 5:
        Check(spwire::ForEachChunkElement(f.chunk, f.size, error, [&](const uint8_t* e, size_t n) {
          v.stringArrays[k].emplace_back(reinterpret_cast<const char*>(e), n);
          return true;
        }));
        break;
      case 6: Check(DecodePoint(f.chunk, f.size, v.points[k]) == f.size); break;
      case 7:
        Check(spwire::ForEachChunkElement(f.chunk, f.size, error, [&](const uint8_t* e, size_t n) {
          // emplace_back returns the new element, which is decoded in place. The reference isn't
          // kept beyond this call, so later growth of the vector can't leave it dangling.
          Check(DecodePoint(e, n, v.pointArrays[k].emplace_back()) == n);
          return true;
        }));
        break;
    }
  }
  Check(error.empty());
}

void DecodeBulk(const uint8_t* data, size_t size, Bulk& b) {
  spwire::StructReader r(data, size);
  std::string error;
  Check(r.Open(error));
  spwire::Field f;
  while (r.Next(f, error)) {
    if (f.tag == 0) DecodeIntegers(f, b.ints);
    else if (f.tag == 1) b.data.assign(reinterpret_cast<const char*>(f.chunk), f.size);
  }
  Check(error.empty());
}

// Filled by position, and must hold the same values as SmallObject.
Small SmallStruct() { return {100234, "hero_of_the_day", 42, 1234567, true, {10, -3}}; }

// The plain twin of WideObject. Field i lands in entry i / 8 of its kind, so f18, the one true
// boolean, is bools[2].
Wide WideStruct() {
  Wide v;
  for (int i = 0; i < 40; ++i) {
    int k = i / 8;
    switch (i % 8) {
      case 0: v.ints[k] = i * 100003; break;
      case 1: v.strings[k] = FieldText(i); break;
      case 2: v.bools[k] = i % 3 == 0; break;
      case 3: v.doubles[k] = i * 1.25; break;
      case 4: v.intArrays[k] = {1, 70000, -5, i}; break;
      case 5: v.stringArrays[k] = {"a", "bb", "ccc"}; break;
      case 6: v.points[k] = {i, -i}; break;
      case 7: v.pointArrays[k] = {{1, 2}, {3, 4}}; break;
    }
  }
  return v;
}

// ---- shared fixtures ----

std::vector<uint8_t> EncodeObject(const char* type, const SpObject& value) {
  std::vector<uint8_t> bytes;
  // Failure aborts in setup, so no row goes on to time a message that did not encode.
  if (!SpCodec::EncodeAppend(*Types().GetType(type), value, bytes).ok) std::abort();
  return bytes;
}

template <typename T, typename F>
std::vector<uint8_t> EncodeStruct(const T& value, F encode) {
  // With no buffer the writer just advances its position, which measures the message. The second
  // pass then fills a buffer of exactly that size, so encode must write the same length both
  // times.
  Writer counter(nullptr, 0);
  encode(value, counter);
  std::vector<uint8_t> bytes(counter.Pos());
  Writer w(bytes.data(), bytes.size());
  encode(value, w);
  return bytes;
}

// Call this after the timed loop, when iterations() holds the number of passes run. Bytes per
// second uses the size passed in: the unpacked message for the small, wide and bulk rows, the
// packed one for the hello rows.
void Label(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Both paths must give the very bytes; a benchmark of a wrong encoding would mean nothing.
template <typename T, typename F>
std::vector<uint8_t> Agreed(const char* type, const SpObject& object, const T& plain, F encode) {
  std::vector<uint8_t> bytes = EncodeObject(type, object);
  if (EncodeStruct(plain, encode) != bytes) std::abort();
  return bytes;
}

// ---- small: encode+pack, unpack+decode ----

void BM_Small_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> bytes = EncodeObject("Small", SmallObject());
  std::vector<uint8_t> out(bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    // Together with ClobberMemory this makes the compiler treat the copied bytes as read, so it
    // can't drop the memcpy.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Label(state, bytes.size());
}

void BM_Small_EncodePack_SpObject(benchmark::State& state) {
  SpObject value = SmallObject();
  const SpType& type = *Types().GetType("Small");
  SpCodec codec(&Types());
  SpStream encoded(SpStream::DEFAULT_SIZE), packed(SpStream::DEFAULT_SIZE);
  for (auto _ : state) {
    // The streams live outside the loop and are reset on each pass, so creating them isn't timed.
    encoded.Reset();
    packed.Reset();
    (void)codec.Encode(type, value, encoded);
    SpPacker::Pack(encoded, packed);
    benchmark::DoNotOptimize(packed.Tail());
  }
  Label(state, static_cast<size_t>(encoded.Tail()));
}

void BM_Small_EncodePack_Struct(benchmark::State& state) {
  Small value = SmallStruct();
  // The comparison with the SpObject encoding runs here, outside the timed loop.
  size_t size = Agreed("Small", SmallObject(), value, EncodeSmall).size();
  SpStream encoded(SpStream::DEFAULT_SIZE), packed(SpStream::DEFAULT_SIZE);
  for (auto _ : state) {
    encoded.Reset();
    packed.Reset();
    // Writes straight into the stream's own buffer, which leaves no copy between encoding and
    // packing.
    Writer w(encoded.Data(), static_cast<size_t>(encoded.Length()));
    EncodeSmall(value, w);
    // The writer doesn't tell the stream how far it got, so the tail must be set before Pack reads
    // the stream.
    encoded.SetTail(static_cast<int>(w.Pos()));
    SpPacker::Pack(encoded, packed);
    benchmark::DoNotOptimize(packed.Tail());
  }
  Label(state, size);
}

SpStream PackedStream(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> packed;
  SpPacker::Pack(bytes, packed);
  SpStream stream(static_cast<int>(packed.size()));
  stream.Write(packed);
  // Puts the stream back at its start for the reader. The rows then unpack this one stream
  // repeatedly without rewinding it, so they depend on Unpack leaving it usable for the next pass.
  stream.Rewind();
  return stream;
}

void BM_Small_UnpackDecode_SpObject(benchmark::State& state) {
  std::vector<uint8_t> bytes = EncodeObject("Small", SmallObject());
  SpStream packed = PackedStream(bytes);
  const SpType& type = *Types().GetType("Small");
  for (auto _ : state) {
    std::unique_ptr<SpStream> unpacked = SpPacker::Unpack(packed);
    SpObject decoded;
    SpDecodeResult result = SpCodec::DecodeFrom(type, unpacked->Content(), decoded);
    benchmark::DoNotOptimize(result.used);
    // Goes last because Content() views the buffer of unpacked. Giving the stream to the cache is
    // part of the timed work in both unpack rows.
    SpStreamCache::Collect(std::move(unpacked));
  }
  Label(state, bytes.size());
}

void BM_Small_UnpackDecode_Struct(benchmark::State& state) {
  std::vector<uint8_t> bytes = Agreed("Small", SmallObject(), SmallStruct(), EncodeSmall);
  SpStream packed = PackedStream(bytes);
  for (auto _ : state) {
    std::unique_ptr<SpStream> unpacked = SpPacker::Unpack(packed);
    // A new value on each pass, so building and destroying it is timed, as it is for SpObject in
    // the other row.
    Small decoded;
    size_t used = DecodeSmall(unpacked->Content().data(), unpacked->Content().size(), decoded);
    benchmark::DoNotOptimize(used);
    benchmark::DoNotOptimize(decoded);
    SpStreamCache::Collect(std::move(unpacked));
  }
  Label(state, bytes.size());
}

// ---- wide and bulk: encode, decode ----

template <typename T, typename Encode>
void EncodeRows(benchmark::State& state, const char* type, const SpObject& object, const T& plain, Encode encode,
                bool viaObject) {
  // Even the SpObject row checks the two encodings against each other first. The agreed size then
  // fixes the output buffer, so neither path grows memory for its output while timed.
  std::vector<uint8_t> bytes = Agreed(type, object, plain, encode);
  std::vector<uint8_t> out(bytes.size());
  const SpType& spType = *Types().GetType(type);
  for (auto _ : state) {
    // The choice is tested inside the loop for both paths, so its small cost falls on both rows.
    if (viaObject) {
      SpEncodeResult result = SpCodec::EncodeTo(spType, object, out.data(), out.size());
      benchmark::DoNotOptimize(result.size);
    } else {
      Writer w(out.data(), out.size());
      encode(plain, w);
      benchmark::DoNotOptimize(w.Pos());
    }
    benchmark::ClobberMemory();
  }
  Label(state, bytes.size());
}

void BM_Wide_Encode_SpObject(benchmark::State& state) { EncodeRows(state, "Wide", WideObject(), WideStruct(), EncodeWide, true); }
void BM_Wide_Encode_Struct(benchmark::State& state) { EncodeRows(state, "Wide", WideObject(), WideStruct(), EncodeWide, false); }

void BM_Wide_Decode_SpObject(benchmark::State& state) {
  std::vector<uint8_t> bytes = EncodeObject("Wide", WideObject());
  const SpType& type = *Types().GetType("Wide");
  for (auto _ : state) {
    SpObject decoded;
    SpDecodeResult result = SpCodec::DecodeFrom(type, bytes, decoded);
    benchmark::DoNotOptimize(result.used);
  }
  Label(state, bytes.size());
}

void BM_Wide_Decode_Struct(benchmark::State& state) {
  std::vector<uint8_t> bytes = Agreed("Wide", WideObject(), WideStruct(), EncodeWide);
  for (auto _ : state) {
    // Declared inside the loop because DecodeWide appends to some arrays; reuse would make them
    // longer on each pass.
    Wide decoded;
    DecodeWide(bytes.data(), bytes.size(), decoded);
    benchmark::DoNotOptimize(decoded);
  }
  Label(state, bytes.size());
}

Bulk BulkStruct() { return {BulkInts(), BulkData()}; }

void BM_Bulk_Encode_SpObject(benchmark::State& state) { EncodeRows(state, "Bulk", BulkObject(), BulkStruct(), EncodeBulk, true); }
void BM_Bulk_Encode_Struct(benchmark::State& state) { EncodeRows(state, "Bulk", BulkObject(), BulkStruct(), EncodeBulk, false); }

void BM_Bulk_Decode_SpObject(benchmark::State& state) {
  std::vector<uint8_t> bytes = EncodeObject("Bulk", BulkObject());
  const SpType& type = *Types().GetType("Bulk");
  for (auto _ : state) {
    SpObject decoded;
    SpDecodeResult result = SpCodec::DecodeFrom(type, bytes, decoded);
    benchmark::DoNotOptimize(result.used);
  }
  Label(state, bytes.size());
}

void BM_Bulk_Decode_Struct(benchmark::State& state) {
  std::vector<uint8_t> bytes = Agreed("Bulk", BulkObject(), BulkStruct(), EncodeBulk);
  for (auto _ : state) {
    Bulk decoded;
    DecodeBulk(bytes.data(), bytes.size(), decoded);
    benchmark::DoNotOptimize(decoded);
  }
  Label(state, bytes.size());
}

// ---- hello: SpRpc request and dispatch beside header-plus-body codec work on structs ----

constexpr int SESSION = 7;

// State shared by the hello rows. rpc keeps its sessions between rows, while request and response
// are read without being rebuilt.
struct Hello {
  std::unique_ptr<SpRpc> rpc;
  SpObject request;
  SpStream response;  // packed response to SESSION
};

Hello& TheHello() {
  // Built on the first call and not deleted, so references to it stay good across rows and
  // repeated calls.
  static Hello* hello = [] {
    auto* h = new Hello();
    h->rpc = SpRpc::Create(SpTypeManager::Import(c2s::sproto).manager, "package");
    // Must come before AttachTypeManager() is used on the next line to look up the protocol.
    h->rpc->Attach(c2s::sproto);
    const SpProtocol* protocol = h->rpc->AttachTypeManager()->GetProtocolByName("sayhello");
    h->request = SpObject::CreateWithKeys(protocol->Request->FiledsNames());
    h->request.Insert("what", "hi, i am c#");
    // The response: header {session}, body {error_code 0, msg "hello"}.
    SpObject header = SpObject::CreateWithKeys(h->rpc->HeaderType()->FiledsNames());
    // The header's type field is left out, which in sproto RPC marks the message as a response.
    header.Insert("session", SESSION);
    SpObject body = SpObject::CreateWithKeys(protocol->Response->FiledsNames());
    body.Insert("error_code", 0);
    body.Insert("msg", "hello");
    std::vector<uint8_t> unpacked;
    if (!SpCodec::EncodeAppend(*h->rpc->HeaderType(), header, unpacked).ok) std::abort();
    // Appended directly behind the header with no length between them; the reader finds the border
    // from the number of bytes the header used.
    if (!SpCodec::EncodeAppend(*protocol->Response, body, unpacked).ok) std::abort();
    h->response = PackedStream(unpacked);
    return h;
  }();
  return *hello;
}

void BM_Hello_Request_SpRpc(benchmark::State& state) {
  Hello& h = TheHello();
  SpStream output(SpStream::DEFAULT_SIZE);
  for (auto _ : state) {
    output.Reset();
    // The same session number is used on each pass, as in the struct row.
    if (!h.rpc->Request("sayhello", &h.request, SESSION, output)) std::abort();
    benchmark::DoNotOptimize(output.Tail());
  }
  Label(state, static_cast<size_t>(output.Tail()));
}

// Header {type 1, session} and body {what} written by hand, then packed; the session is
// recorded as SpRpc records it, so both rows do the same work.
void BM_Hello_Request_Struct(benchmark::State& state) {
  const SpProtocol* hello = TheHello().rpc->AttachTypeManager()->GetProtocolByName("sayhello");
  const std::string what = "hi, i am c#";
  SpSessionTable sessions;
  SpStream encoded(SpStream::DEFAULT_SIZE), output(SpStream::DEFAULT_SIZE);
  for (auto _ : state) {
    encoded.Reset();
    output.Reset();
    Writer w(encoded.Data(), static_cast<size_t>(encoded.Length()));
    int prev = -1;
    w.PutU16(2);
    // Both header values fit inline, so no chunks follow: type 1 becomes slot 4 and session 7
    // becomes slot 16, since sproto stores a small n as (n + 1) * 2.
    w.PutSlot(0, prev, spwire::IntegerSlot(1));
    w.PutSlot(1, prev, spwire::IntegerSlot(SESSION));
    // The body is a new struct whose tags start again at 0, so the last tag is set back. Header
    // and body come to 6 + 19 = 25 bytes before packing.
    prev = -1;
    w.PutU16(1);
    w.PutSlot(0, prev, 0);
    w.PutTextChunk(what.data(), what.size());
    encoded.SetTail(static_cast<int>(w.Pos()));
    sessions.Set(SESSION, hello);
    SpPacker::Pack(encoded, output);
    benchmark::DoNotOptimize(output.Tail());
  }
  Label(state, static_cast<size_t>(output.Tail()));
}

void BM_Hello_Dispatch_SpRpc(benchmark::State& state) {
  Hello& h = TheHello();
  for (auto _ : state) {
    // Dispatch takes the session out, so it has to be added again on each pass or the next
    // response would find no match.
    h.rpc->AddSession(SESSION, nullptr, 1);
    std::optional<SpRpcResult> result = h.rpc->Dispatch(h.response);
    if (!result || !result->Arg) std::abort();
    benchmark::DoNotOptimize(result->Arg->Count());
  }
  Label(state, static_cast<size_t>(h.response.Tail()));
}

struct HelloResponse {
  int64_t errorCode = 0;
  std::string msg;
};

// Like SpRpc::Dispatch, it unpacks into a stream it keeps, and records and takes back the
// session as the SpRpc row records it and Dispatch takes it.
void BM_Hello_Dispatch_Struct(benchmark::State& state) {
  Hello& h = TheHello();
  const SpProtocol* hello = h.rpc->AttachTypeManager()->GetProtocolByName("sayhello");
  SpSessionTable sessions;
  SpStream unpacked(SpStream::DEFAULT_SIZE);
  for (auto _ : state) {
    sessions.Set(SESSION, hello);
    Check(SpPacker::Unpack(h.response, unpacked));
    std::span<const uint8_t> bytes = unpacked.Content();
    // Gets the whole buffer although the header is just the front part; the struct's own count and
    // chunks tell the reader where it ends.
    spwire::StructReader header(bytes.data(), bytes.size());
    std::string error;
    Check(header.Open(error));
    spwire::Field f;
    int64_t session = 0;
    while (header.Next(f, error)) {
      if (f.tag == 1) session = Integer(f);
    }
    Check(error.empty() && session == SESSION);
    const SpProtocol* protocol = nullptr;
    // Take must succeed before protocol is compared, hence the order of the two tests.
    Check(sessions.Take(static_cast<int>(session), protocol) && protocol == hello);
    // The body starts where the header stopped. Here the header takes 6 bytes, a count and two
    // slots, one of them for the skipped type field.
    spwire::StructReader body(bytes.data() + header.Used(), bytes.size() - header.Used());
    Check(body.Open(error));
    HelloResponse response;
    while (body.Next(f, error)) {
      // error_code 0 travels inline and msg as a chunk.
      if (f.tag == 0) response.errorCode = Integer(f);
      else if (f.tag == 1) response.msg.assign(reinterpret_cast<const char*>(f.chunk), f.size);
    }
    Check(error.empty());
    benchmark::DoNotOptimize(response);
  }
  Label(state, static_cast<size_t>(h.response.Tail()));
}

// Rows print in the order registered, so each struct row stands just above the SpObject row it is
// compared with.
BENCHMARK(BM_Small_Memcpy);
BENCHMARK(BM_Small_EncodePack_Struct);
BENCHMARK(BM_Small_EncodePack_SpObject);
BENCHMARK(BM_Small_UnpackDecode_Struct);
BENCHMARK(BM_Small_UnpackDecode_SpObject);
BENCHMARK(BM_Wide_Encode_Struct);
BENCHMARK(BM_Wide_Encode_SpObject);
BENCHMARK(BM_Wide_Decode_Struct);
BENCHMARK(BM_Wide_Decode_SpObject);
BENCHMARK(BM_Hello_Request_Struct);
BENCHMARK(BM_Hello_Request_SpRpc);
BENCHMARK(BM_Hello_Dispatch_Struct);
BENCHMARK(BM_Hello_Dispatch_SpRpc);
BENCHMARK(BM_Bulk_Encode_Struct);
BENCHMARK(BM_Bulk_Encode_SpObject);
BENCHMARK(BM_Bulk_Decode_Struct);
BENCHMARK(BM_Bulk_Decode_SpObject);

}  // namespace

BENCHMARK_MAIN();
