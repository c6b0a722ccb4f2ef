/*
 * Checks the codec by encoding SpObject values against a schema parsed from text, decoding the
 * bytes again and comparing values, sizes and error texts. The fixture imports the schema before
 * each test, and its helpers turn a value into bytes or run the whole round trip. Other tests feed
 * the decoder bytes written by hand, which pins the wire layout down apart from the encoder. The
 * last two run the codec on more than one thread, sharing a schema and passing decoded values
 * across.
 */
#include "framework/net/sproto/sp_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

using ::testing::HasSubstr;
using ArgType = SpObject::ArgType;

namespace {

// The tags matter as much as the names: the hand-written messages below address fields by tag, so
// moving `ints` from 7 or `child` from 15 would break them. The jump from 15 to 3000 forces a long
// skip between slots. Old and New agree on tags 0 and 2, while New adds fields between and after
// them.
const char SCHEMA[] = R"(
.Point { x 0 : integer  y 1 : integer }
.Item { id 0 : integer  name 1 : string }
.KV { key 0 : string  value 1 : integer }
.All {
  i 0 : integer
  b 1 : boolean
  s 2 : string
  bin 3 : binary
  d 4 : double
  fp 5 : integer(2)
  pt 6 : Point
  ints 7 : *integer
  bools 8 : *boolean
  strs 9 : *string
  pts 10 : *Point
  ds 11 : *double
  fps 12 : *integer(3)
  byid 13 : *Item(id)
  kv 14 : *KV()
  child 15 : All
  far 3000 : string
}
.Old { a 0 : integer  c 2 : string }
.New { a 0 : integer  b 1 : *integer  c 2 : string  d 3 : Point  e 7 : double }
)";

class SpCodecTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so no test goes on with m_all still
  // null after a failed import.
  void SetUp() override {
    SpImportResult imported = SpTypeManager::Import(SCHEMA);
    ASSERT_TRUE(imported) << imported.error;
    m_schema = imported.manager;
    m_all = m_schema->GetType("All");
  }

  // Uses EXPECT because the ASSERT macros need a function returning void. After a failed encode it
  // still returns whatever the buffer holds, and the test goes on.
  std::vector<uint8_t> Encode(const SpType& type, const SpObject& value) {
    std::vector<uint8_t> bytes;
    SpEncodeResult result = SpCodec::EncodeAppend(type, value, bytes);
    EXPECT_TRUE(result.ok) << result.error;
    return bytes;
  }

  // Also checks that the decoder consumed the whole buffer, which comparing values alone would not
  // show. `size`, when given, receives the encoded length so that a test can pin the wire form
  // too.
  SpObject RoundTrip(const SpObject& value, size_t* size = nullptr) {
    std::vector<uint8_t> bytes = Encode(*m_all, value);
    if (size) *size = bytes.size();
    SpObject decoded;
    SpDecodeResult result = SpCodec::DecodeFrom(*m_all, bytes, decoded);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.used, bytes.size());
    return decoded;
  }

  // Returns only the outcome and drops the decoded value, as its callers look for errors. Without
  // a type the bytes are read as All.
  SpDecodeResult Decode(const std::vector<uint8_t>& bytes, const SpType* type = nullptr) {
    SpObject decoded;
    return SpCodec::DecodeFrom(type ? *type : *m_all, bytes, decoded);
  }

  // Held for the whole test because m_all is a raw pointer obtained from this manager.
  std::shared_ptr<const SpTypeManager> m_schema;
  const SpType* m_all = nullptr;
};

// The braces list keys and values in turn, so this is a table with a single entry.
SpObject One(const char* key, SpObject value) { return SpObject(ArgType::Table, {key, std::move(value)}); }

// A value v from 0 to 0x7ffe goes into its 16-bit slot as (v + 1) * 2: 0x7ffe gives 0xfffe, while
// 0x7fff would give 0x10000 and no longer fit. With the 2-byte slot count that makes 4 bytes.
// Other values leave the slot 0 and add a 4-byte length with 4 or 8 bytes of data, giving 12 or
// 16.
TEST_F(SpCodecTest, IntegersTakeTheSmallestForm) {
  struct Case {
    int64_t value;
    size_t size;  // whole encoding
  };
  // The values sit on both sides of each size limit. INT64_MAX has no exact double, so it would
  // come back changed if it passed through one.
  const Case cases[] = {
      {0, 4}, {1, 4}, {0x7ffe, 4}, {0x7fff, 12}, {-1, 12},
      {INT32_MAX, 12}, {INT32_MIN, 12}, {int64_t{INT32_MAX} + 1, 16}, {int64_t{INT32_MIN} - 1, 16},
      {INT64_MAX, 16}, {INT64_MIN, 16}, {int64_t{1} << 53, 16},
  };
  for (const Case& c : cases) {
    size_t size = 0;
    SpObject decoded = RoundTrip(One("i", SpObject::FromInteger(c.value)), &size);
    EXPECT_EQ(size, c.size) << c.value;
    ASSERT_NE(decoded.Get("i"), nullptr) << c.value;
    EXPECT_EQ(decoded.Get("i")->AsLong(), c.value);
    // AsLong gives the same number for either width, so the stored kind is checked on its own:
    // INT32_MAX must come back as an int, INT32_MAX + 1 must not.
    EXPECT_EQ(decoded.Get("i")->IsInt(), c.value >= INT32_MIN && c.value <= INT32_MAX) << c.value;
  }
}

TEST_F(SpCodecTest, EveryFieldKindRoundTrips) {
  SpObject point(ArgType::Table, {"x", 1, "y", -70000});
  SpObject longInts(ArgType::Array, {});
  // The largest element is 9999 * 7919 = 79182081, so this long array stays within 32 bits.
  for (int i = 0; i < 10000; ++i) longInts.Append(i * 7919);
  SpObject manyPoints(ArgType::Array, {});
  for (int i = 0; i < 300; ++i) manyPoints.Append(SpObject(ArgType::Table, {"x", i}));

  // Empty strings, arrays and tables must come back present and empty, not missing. An array has
  // one width byte for all its elements, so 2^40 forces 1 and -1 into 8 bytes as well, where -1
  // must keep its sign. The NaN entry passes only if SpObject equality takes NaN as equal to NaN.
  // The last table lists its keys out of tag order, though slots can only move forward through the
  // tags.
  const SpObject cases[] = {
      SpObject(ArgType::Table, {}),
      One("b", false), One("b", true),
      One("s", ""), One("s", std::string(300, 'a')), One("s", std::string(100000, 'z')),
      One("s", std::string("\0\xff\x80", 3)),
      One("bin", SpObject::FromBytes(std::string())), One("bin", SpObject::FromBytes(std::string(70000, '\0'))),
      One("d", 0.0), One("d", -0.0), One("d", 1e-310), One("d", -1234.5678),
      One("d", std::numeric_limits<double>::infinity()), One("d", std::numeric_limits<double>::quiet_NaN()),
      One("fp", 1.82), One("fp", -400.0), One("fp", 0.0),
      One("pt", point), One("pt", SpObject(ArgType::Table, {})),
      One("ints", SpObject(ArgType::Array, {})), One("ints", longInts),
      One("ints", SpObject(ArgType::Array, {1, int64_t{1} << 40, -1})),
      One("bools", SpObject(ArgType::Array, {true, false, true})), One("bools", SpObject(ArgType::Array, {})),
      One("strs", SpObject(ArgType::Array, {"", "a", std::string(5000, 'q')})), One("strs", SpObject(ArgType::Array, {})),
      One("pts", manyPoints), One("pts", SpObject(ArgType::Array, {SpObject(ArgType::Table, {})})),
      One("ds", SpObject(ArgType::Array, {0.5, -2.25})), One("ds", SpObject(ArgType::Array, {})),
      One("fps", SpObject(ArgType::Array, {1.5, -0.001})),
      One("byid", SpObject(ArgType::Array, {SpObject(ArgType::Table, {"id", 3, "name", "c"}), SpObject(ArgType::Table, {"id", -1})})),
      One("kv", SpObject(ArgType::Array, {SpObject(ArgType::Table, {"key", "a", "value", 1})})),
      One("child", One("child", One("pt", point))),
      One("far", "high tag"),
      SpObject(ArgType::Table, {"i", 5, "s", "x", "far", "y", "b", true, "child", One("i", -9)}),
  };
  for (const SpObject& value : cases) {
    SpObject decoded = RoundTrip(value);
    EXPECT_EQ(decoded, value);
  }
}

// `fp` is integer(2), so the wire holds the value times 100 as a whole number: 1.824 becomes 182
// and reads back as 1.82. Halves move away from zero, so 0.005 becomes 1 and -0.005 becomes -1.
TEST_F(SpCodecTest, DecimalsRoundHalfAwayFromZero) {
  struct Case {
    double value;
    double decoded;
  };
  const Case cases[] = {{0.005, 0.01}, {-0.005, -0.01}, {1.824, 1.82}, {12.345, 12.35}, {0.004, 0.0}};
  for (const Case& c : cases) {
    SpObject decoded = RoundTrip(One("fp", c.value));
    EXPECT_DOUBLE_EQ(decoded.Get("fp")->AsDouble(), c.decoded) << c.value;
  }
  // A decimal field takes an integer too and scales it likewise: 3 travels as 300 and comes back
  // as a double.
  SpObject fromInteger = RoundTrip(One("fp", 3));
  EXPECT_DOUBLE_EQ(fromInteger.Get("fp")->AsDouble(), 3.0);
}

// An error inside an array carries the name of the array field. 1e300 and NaN are of an accepted
// kind but have no scaled 64-bit integer. The buffer must stay empty after a failure, so that no
// half-written message is left in it.
TEST_F(SpCodecTest, ValuesThatDoNotFitTheTypeAreRejected) {
  struct Case {
    SpObject value;
    const char* error;
  };
  const Case cases[] = {
      {One("i", "7"), "field 'i': expected an integer, got string"},
      {One("b", 1), "field 'b': expected a boolean, got int"},
      {One("s", 1), "field 's': expected a string, got int"},
      {One("d", "x"), "field 'd': expected a double, got string"},
      {One("pt", 3), "field 'pt': expected a table, got int"},
      {One("ints", 3), "field 'ints': expected an array, got int"},
      {One("ints", SpObject(ArgType::Array, {1, "2"})), "field 'ints': expected an integer, got string"},
      {One("bools", SpObject(ArgType::Array, {1})), "field 'bools': expected a boolean element, got int"},
      {One("fp", 1e300), "field 'fp': decimal value out of range"},
      {One("fp", std::numeric_limits<double>::quiet_NaN()), "field 'fp': decimal value out of range"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    SpEncodeResult result = SpCodec::EncodeAppend(*m_all, c.value, bytes);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.error, HasSubstr(c.error));
    EXPECT_TRUE(bytes.empty());
  }
  std::vector<uint8_t> bytes;
  // The root has to be a table as well; a bare integer has no fields to match against the type.
  EXPECT_FALSE(SpCodec::EncodeAppend(*m_all, SpObject(1), bytes).ok);
}

// The value does not fit a stream of the default size, yet the result still gives the full length.
// `s` has tag 2, so a skip slot comes before its own: 2 bytes of slot count, 4 for two slots, 4 of
// chunk length and 3000 of text make 3010.
TEST_F(SpCodecTest, StreamEncodeReportsOverflowWithTheNeededSize) {
  SpObject big = One("s", std::string(3000, 'x'));
  SpStream stream(SpStream::DEFAULT_SIZE);
  SpCodec codec(m_schema.get());
  SpEncodeResult result = codec.Encode(*m_all, big, stream);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.overflow);
  EXPECT_EQ(result.size, 2u + 4u + 4u + 3000u);
  EXPECT_TRUE(stream.IsOverflow());

  // Sized from the failed attempt, which is how a caller can retry after an overflow. An exact fit
  // must not count as overflow.
  SpStream roomy(static_cast<int>(result.size));
  ASSERT_TRUE(codec.Encode("All", big, roomy).ok);
  EXPECT_EQ(roomy.Tail(), static_cast<int>(result.size));
  roomy.Rewind();
  SpObject back;
  ASSERT_TRUE(codec.Decode("All", roomy, back).ok);
  EXPECT_EQ(back, big);
  EXPECT_EQ(roomy.Position(), roomy.Tail());
  EXPECT_FALSE(codec.Decode("Nope", roomy, back).ok);
}

// `c` lies behind `b` on the wire, so the old reader finds its text only by stepping over the
// chunk of `b` by its length, without knowing the field's type.
TEST_F(SpCodecTest, FieldsUnknownToTheReaderAreSkipped) {
  SpObject newer(ArgType::Table, {"a", 1, "b", SpObject(ArgType::Array, {1, 2}), "c", "keep", "d", SpObject(ArgType::Table, {"x", 1}), "e", 2.5});
  SpObject older;
  ASSERT_TRUE(SpCodec::DecodeFrom(*m_schema->GetType("Old"), Encode(*m_schema->GetType("New"), newer), older).ok);
  EXPECT_EQ(older, SpObject(ArgType::Table, {"a", 1, "c", "keep"}));

  SpObject fromOld;
  // In the other direction, fields the sender did not know stay absent: Get returns null, not an
  // empty array.
  ASSERT_TRUE(SpCodec::DecodeFrom(*m_schema->GetType("New"), Encode(*m_schema->GetType("Old"), older), fromOld).ok);
  EXPECT_EQ(fromOld, older);
  EXPECT_EQ(fromOld.Get("b"), nullptr);
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

// Numbers are little-endian: a 16-bit slot count, the slots, then data chunks, each led by a
// 32-bit length. An odd slot v skips (v + 1) / 2 tags, so a leading 13 moves to tag 7, `ints`. An
// even non-zero slot holds v / 2 - 1 inline, so 4 means 1. A slot of 0 takes the next chunk.
TEST_F(SpCodecTest, CorruptInputIsAnErrorNeverACrash) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // 65535 slots need 131070 bytes plus 2 for the count, hence 131072. A length of 0xfffffffc plus
  // its own 4 bytes is 2^32, which wraps to 0 in 32 bits, so a bounds check using 32-bit addition
  // would let it pass. In the map case the element is an empty Item of 2 bytes, well formed by
  // itself but without `id`.
  const Case cases[] = {
      {"empty", {}, "truncated header"},
      {"one byte", Bytes({1}), "truncated header"},
      {"slot count beyond input", Bytes({0xff, 0xff, 0, 0}), "65535 slots need 131072 bytes"},
      {"chunk length missing", Bytes({1, 0, 0, 0, 1, 0}), "data chunk length of tag 0 cut short"},
      {"chunk length near 2^32", Bytes({1, 0, 0, 0, 0xfc, 0xff, 0xff, 0xff, 1, 2, 3, 4}), "claims 4294967292 bytes, 4 remain"},
      {"chunk length 2^32-1", Bytes({1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}), "claims 4294967295 bytes"},
      {"integer chunk of 3", Bytes({1, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3}), "integer chunk of 3 bytes"},
      {"boolean with chunk", Bytes({2, 0, 1, 0, 0, 0, 0, 0, 0, 0}), "boolean given a data chunk"},
      {"inline on string", Bytes({2, 0, 3, 0, 4, 0}), "inline value on a field that needs a data chunk"},
      {"inline on array", Bytes({2, 0, 13, 0, 4, 0}), "field 'ints': inline value"},
      {"nested leftovers", Bytes({2, 0, 11, 0, 0, 0, 3, 0, 0, 0, 0, 0, 9}), "1 bytes left over after struct 'Point'"},
      {"int array width 5", Bytes({2, 0, 13, 0, 0, 0, 6, 0, 0, 0, 5, 1, 2, 3, 4, 5}), "bad array element width 5"},
      {"double array width 4", Bytes({2, 0, 21, 0, 0, 0, 5, 0, 0, 0, 4, 1, 2, 3, 4}), "bad array element width 4"},
      {"string element overruns", Bytes({2, 0, 17, 0, 0, 0, 6, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 2}), "array element of 4294967295 bytes overruns"},
      {"string element length cut", Bytes({2, 0, 17, 0, 0, 0, 2, 0, 0, 0, 1, 0}), "array element length cut short"},
      {"map element lacks key", Bytes({2, 0, 25, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0, 0, 0, 0}), "map element lacks its key field 'id'"},
  };
  for (const Case& c : cases) {
    SpDecodeResult result = Decode(c.bytes);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_THAT(result.error, HasSubstr(c.error)) << c.name;
  }

  // Every strict prefix of a full message is rejected.
  SpObject full(ArgType::Table, {"i", 100000, "s", "abc", "pt", SpObject(ArgType::Table, {"x", 1}),
                                 "strs", SpObject(ArgType::Array, {"a", "bb"}), "far", "z"});
  std::vector<uint8_t> bytes = Encode(*m_all, full);
  // The message ends with the chunk of `far`, so a cut at any point removes something that the
  // slot count, a slot or a length has announced.
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))).ok) << n;
  }
  // Flipping any one byte never crashes; whatever decodes must re-encode.
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Bits are flipped one at a time, giving eight variants per byte. Flipping the low bit of a
    // slot turns a value into a skip, and flips in a length make its chunk too long or too short.
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> flipped = bytes;
      flipped[i] ^= static_cast<uint8_t>(1 << bit);
      SpObject decoded;
      if (SpCodec::DecodeFrom(*m_all, flipped, decoded).ok) {
        std::vector<uint8_t> again;
        EXPECT_TRUE(SpCodec::EncodeAppend(*m_all, decoded, again).ok);
      }
    }
  }
}

// 100 wraps put 101 tables inside one another. Encoder and decoder are tested apart, because the
// encoder refuses to produce the bytes that the decoder must refuse to read.
TEST_F(SpCodecTest, NestingDepthIsBounded) {
  SpObject deep(ArgType::Table, {});
  for (int i = 0; i < 100; ++i) deep = One("child", deep);
  std::vector<uint8_t> bytes;
  SpEncodeResult encoded = SpCodec::EncodeAppend(*m_all, deep, bytes);
  EXPECT_FALSE(encoded.ok);
  EXPECT_THAT(encoded.error, HasSubstr("nested deeper than 64"));

  // The same shape on the wire, built by hand from the inside out.
  std::vector<uint8_t> wire = {0, 0};
  for (int i = 0; i < 100; ++i) {
    // Slot 29 skips 15 tags to reach `child`, and slot 0 announces its chunk. Each pass puts 6
    // bytes of header and 4 of length before the previous message, so 2 bytes grow to 12, then 22,
    // and in the end 1002.
    std::vector<uint8_t> outer = {2, 0, 29, 0, 0, 0};
    uint32_t length = static_cast<uint32_t>(wire.size());
    for (int b = 0; b < 4; ++b) outer.push_back(static_cast<uint8_t>(length >> (8 * b)));
    outer.insert(outer.end(), wire.begin(), wire.end());
    wire = std::move(outer);
  }
  SpDecodeResult decoded = Decode(wire);
  EXPECT_FALSE(decoded.ok);
  EXPECT_THAT(decoded.error, HasSubstr("nested deeper than 64"));
}

// The expected bytes are made before the threads start, so both only read the type, the value and
// `wire`, and write to locals. A failed ASSERT ends only its own lambda, so both joins are still
// reached.
TEST_F(SpCodecTest, OneSchemaEncodesAndDecodesOnTwoThreadsAtOnce) {
  SpObject value(ArgType::Table, {"i", 1, "s", "shared", "byid", SpObject(ArgType::Array, {SpObject(ArgType::Table, {"id", 1})}),
                                  "child", One("pt", SpObject(ArgType::Table, {"x", 2}))});
  std::vector<uint8_t> wire = Encode(*m_all, value);
  const SpType* all = m_all;
  std::thread encoder([&] {
    for (int i = 0; i < 2000; ++i) {
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(SpCodec::EncodeAppend(*all, value, bytes).ok);
      ASSERT_EQ(bytes, wire);
    }
  });
  std::thread decoder([&] {
    for (int i = 0; i < 2000; ++i) {
      SpObject decoded;
      ASSERT_TRUE(SpCodec::DecodeFrom(*all, wire, decoded).ok);
      ASSERT_EQ(decoded, value);
    }
  });
  encoder.join();
  decoder.join();
}

// Values decoded on one thread and dropped on another hand their pooled blocks across.
TEST_F(SpCodecTest, ValuesDecodedOnOneThreadAreFreedOnAnother) {
  SpObject value(ArgType::Table, {"s", std::string(100, 'q'), "ints", SpObject(ArgType::Array, {1, 2, 3}),
                                  "pts", SpObject(ArgType::Array, {SpObject(ArgType::Table, {"x", 1})})});
  std::vector<uint8_t> wire = Encode(*m_all, value);
  std::mutex lock;
  std::vector<SpObject> handed;
  bool done = false;
  const SpType* all = m_all;
  std::thread producer([&] {
    for (int i = 0; i < 3000; ++i) {
      SpObject decoded;
      ASSERT_TRUE(SpCodec::DecodeFrom(*all, wire, decoded).ok);
      // Locked only after decoding, so the decoder's allocations can overlap with the other
      // thread's releases.
      std::lock_guard<std::mutex> guard(lock);
      handed.push_back(std::move(decoded));
    }
    std::lock_guard<std::mutex> guard(lock);
    done = true;
  });
  size_t checked = 0;
  // Each pass takes everything queued in one swap and compares it outside the lock. `batch` then
  // goes out of scope, which releases the values on this thread.
  for (bool finished = false; !finished;) {
    std::vector<SpObject> batch;
    {
      std::lock_guard<std::mutex> guard(lock);
      batch.swap(handed);
      // `done` is set under the same lock after the last push, so seeing it together with an empty
      // batch means nothing can follow. If the batch still holds values, another pass is made.
      finished = done && batch.empty();
    }
    for (const SpObject& item : batch) ASSERT_EQ(item, value);
    checked += batch.size();
    std::this_thread::yield();
  }
  producer.join();
  EXPECT_EQ(checked, 3000u);
}

}  // namespace
