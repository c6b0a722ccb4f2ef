// Tables of their own type (decoded ones, or built with the type's keys) take the encoder's
// slot-by-slot path; these tests hold it to the bytes and errors of the lookup-by-name path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <thread>

#include "framework/net/sproto/sp_codec.h"

using ::testing::HasSubstr;
using ArgType = SpObject::ArgType;

namespace {

// Point has adjacent tags and only integers. Sparse has gaps that need skip slots: with `a` and
// `b` set, the slot between them is 3, which skips tags 1 and 2. Holder nests both and adds
// arrays, a string and a double.
const char SCHEMA[] = R"(
.Point { x 0 : integer  y 1 : integer }
.Sparse { a 0 : integer  b 3 : boolean  c 9 : integer }
.Holder {
  pt 0 : Point
  pts 1 : *Point
  sparse 2 : Sparse
  ints 3 : *integer
  bools 4 : *boolean
  strs 5 : *string
  name 6 : string
  d 7 : double
}
)";

// The caller must hold the returned pointer for as long as it uses a type obtained from it. EXPECT
// lets a failed import return, so a test with outside input checks the pointer itself.
std::shared_ptr<const SpTypeManager> Import(const char* text) {
  SpImportResult imported = SpTypeManager::Import(text);
  EXPECT_TRUE(imported) << imported.error;
  return imported.manager;
}

// The same entries in a table of the type's own keys, recursively; arrays keep their layout.
SpObject Typed(const SpType& type, const SpObject& table) {
  SpObject typed = SpObject::CreateWithKeys(type.FiledsNames());
  table.ForEachEntry([&](std::string_view key, const SpObject& value) {
    // Each key has to name a field of `type`, as the lookup result is used at once.
    const SpField* field = type.GetFieldByName(key);
    if (field->Kind == SpFieldKind::Struct && !field->IsArray && value.IsTable()) {
      typed.Insert(key, Typed(*field->Type, value));
    } else if (field->Kind == SpFieldKind::Struct && value.IsArray()) {
      SpObject items = SpObject::CreateArray();
      // Items that are not tables are kept as they are, so a stray 3 in `pts` still reaches the
      // encoder and draws its error.
      value.ForEachElement([&](const SpObject& item) { items.Append(item.IsTable() ? Typed(*field->Type, item) : item); });
      typed.Insert(key, std::move(items));
    } else {
      // Scalars, their arrays and values of the wrong kind go in unchanged; the error tests rely
      // on that.
      typed.Insert(key, value);
    }
  });
  return typed;
}

// Keeps the outcome next to the output, so that a failed encode can be checked for its message and
// for leaving no bytes.
struct Encoded {
  SpEncodeResult result;
  std::vector<uint8_t> bytes;
};

Encoded Encode(const SpType& type, const SpObject& value) {
  Encoded out;
  out.result = SpCodec::EncodeAppend(type, value, out.bytes);
  return out;
}

// Takes SpObject and not integers, so that the error tests can pass a string, a double or a
// boolean as a coordinate.
SpObject Pt(SpObject x, SpObject y) { return SpObject(ArgType::Table, {"x", std::move(x), "y", std::move(y)}); }

TEST(SpCodecTyped, TablesOfTheirOwnTypeEncodeToTheSameBytes) {
  auto schema = Import(SCHEMA);
  const SpType& holder = *schema->GetType("Holder");
  const int64_t big = int64_t{1} << 40;
  // With only `y` = 5, Point needs the slots 1 (skip tag 0) and 12, which is (5 + 1) * 2. With
  // only `c` = 7, Sparse needs 17 (skip nine tags) and 16. An absent field must turn into a skip
  // on both paths, though a typed table has a place for its key.
  const SpObject cases[] = {
      SpObject(ArgType::Table, {"pt", Pt(1, 2)}),
      SpObject(ArgType::Table, {"pt", Pt(-1, 0x7fff)}),  // both need data chunks
      SpObject(ArgType::Table, {"pt", Pt(SpObject(big), 3)}),
      SpObject(ArgType::Table, {"pt", SpObject(ArgType::Table, {"y", 5})}),  // x absent: a skip
      SpObject(ArgType::Table, {"pt", SpObject(ArgType::Table, {})}),
      SpObject(ArgType::Table, {"pts", SpObject(ArgType::Array, {Pt(1, -70000), SpObject(ArgType::Table, {"x", 9}), Pt(0, 0)})}),
      SpObject(ArgType::Table, {"pts", SpObject(ArgType::Array, {})}),
      SpObject(ArgType::Table, {"sparse", SpObject(ArgType::Table, {"a", -5, "b", true, "c", SpObject(big)})}),
      SpObject(ArgType::Table, {"sparse", SpObject(ArgType::Table, {"c", 7})}),
      SpObject(ArgType::Table, {"ints", SpObject(ArgType::Array, {1, -1, SpObject(big)}), "bools", SpObject(ArgType::Array, {true, false}),
                                "strs", SpObject(ArgType::Array, {"", "a", std::string(300, 'z')}), "name", std::string(40, 'n'),
                                "d", -0.5}),
      SpObject(ArgType::Table, {"ints", SpObject(ArgType::Array, {}), "bools", SpObject(ArgType::Array, {}),
                                "strs", SpObject(ArgType::Array, {std::string("\0\1", 2)})}),
  };
  for (const SpObject& value : cases) {
    Encoded byName = Encode(holder, value);
    ASSERT_TRUE(byName.result.ok) << byName.result.error;
    SpObject typed = Typed(holder, value);
    Encoded bySlot = Encode(holder, typed);
    ASSERT_TRUE(bySlot.result.ok) << bySlot.result.error;
    EXPECT_EQ(bySlot.bytes, byName.bytes);
    SpObject decoded;
    ASSERT_TRUE(SpCodec::DecodeFrom(holder, bySlot.bytes, decoded).ok);
    EXPECT_EQ(decoded, value);
    // A decoded table carries its type's keys, so this also covers re-encoding what the decoder
    // itself built, not just what Typed builds.
    EXPECT_EQ(Encode(holder, decoded).bytes, byName.bytes);
  }
}

TEST(SpCodecTyped, WrongValuesInTypedTablesAreReportedAsByName) {
  auto schema = Import(SCHEMA);
  const SpType& holder = *schema->GetType("Holder");
  struct Case {
    SpObject value;
    const char* error;
  };
  // Wrong array elements appear both first and after a good one, since the encoder may already
  // have written part of the array when it meets them.
  const Case cases[] = {
      {SpObject(ArgType::Table, {"pt", Pt("1", 2)}), "field 'x': expected an integer, got string"},
      {SpObject(ArgType::Table, {"pt", Pt(1, 2.5)}), "field 'y': expected an integer, got double"},
      {SpObject(ArgType::Table, {"sparse", SpObject(ArgType::Table, {"b", 1})}), "field 'b': expected a boolean, got int"},
      {SpObject(ArgType::Table, {"pts", SpObject(ArgType::Array, {Pt(1, 2), 3})}), "field 'pts': expected a table, got int"},
      {SpObject(ArgType::Table, {"pts", SpObject(ArgType::Array, {Pt(1, 2), Pt(true, 2)})}), "field 'x': expected an integer, got boolean"},
      {SpObject(ArgType::Table, {"strs", SpObject(ArgType::Array, {"a", 2})}), "field 'strs': expected a string, got int"},
      {SpObject(ArgType::Table, {"strs", SpObject(ArgType::Array, {1, 2})}), "field 'strs': expected a string, got int"},
      {SpObject(ArgType::Table, {"ints", SpObject(ArgType::Array, {1, "2"})}), "field 'ints': expected an integer, got string"},
      {SpObject(ArgType::Table, {"bools", SpObject(ArgType::Array, {true, 1})}), "field 'bools': expected a boolean element, got int"},
      {SpObject(ArgType::Table, {"name", 3}), "field 'name': expected a string, got int"},
      {SpObject(ArgType::Table, {"d", "x"}), "field 'd': expected a double, got string"},
      // The first wrong field in tag order is the one named.
      {SpObject(ArgType::Table, {"name", 3, "pt", Pt(1, "y")}), "field 'y': expected an integer, got string"},
  };
  for (const Case& c : cases) {
    Encoded byName = Encode(holder, c.value);
    Encoded bySlot = Encode(holder, Typed(holder, c.value));
    EXPECT_FALSE(bySlot.result.ok);
    EXPECT_THAT(bySlot.result.error, HasSubstr(c.error));
    // The whole text must match, not just the expected part, so the two paths cannot drift apart
    // in how they describe the place of an error.
    EXPECT_EQ(bySlot.result.error, byName.result.error);
    EXPECT_TRUE(bySlot.bytes.empty());
  }
}

// Slot-by-slot encoding must go by the field's type, not the value's kind. Written as an integer,
// 3 would be the inline slot 8; a double field needs the 8-byte chunk that 3.0 gets.
TEST(SpCodecTyped, IntegersGivenAsDoublesStillEncodeAsDoubles) {
  auto schema = Import(SCHEMA);
  const SpType& holder = *schema->GetType("Holder");
  SpObject asInteger = Typed(holder, SpObject(ArgType::Table, {"d", 3}));
  Encoded encoded = Encode(holder, asInteger);
  ASSERT_TRUE(encoded.result.ok) << encoded.result.error;
  EXPECT_EQ(encoded.bytes, Encode(holder, SpObject(ArgType::Table, {"d", 3.0})).bytes);
}

// A plain struct is written and read without the recursion, yet under the same depth bound.
TEST(SpCodecTyped, PlainStructsKeepTheNestingBound) {
  auto schema = Import(".Point { x 0 : integer }\n.Node { next 0 : Node  pt 1 : Point }\n.Wrap { inner 0 : Node }");
  const SpType& node = *schema->GetType("Node");
  // The innermost node is already in place before the loop, which therefore starts at 1: chain(1)
  // is a single node with its point, and chain(3) has two more nodes around it.
  auto chain = [](int nodes) {  // the point sits at depth `nodes`
    SpObject value(ArgType::Table, {"pt", SpObject(ArgType::Table, {"x", 1})});
    for (int i = 1; i < nodes; ++i) value = SpObject(ArgType::Table, {"next", value});
    return value;
  };
  // Exactly at the limit, which must still pass both ways. Together with the refusal of one level
  // more, this catches a bound that is off by one.
  Encoded deepest = Encode(node, Typed(node, chain(SpCodec::MAX_DEPTH)));
  ASSERT_TRUE(deepest.result.ok) << deepest.result.error;
  SpObject decoded;
  ASSERT_TRUE(SpCodec::DecodeFrom(node, deepest.bytes, decoded).ok);
  EXPECT_EQ(decoded, chain(SpCodec::MAX_DEPTH));

  // The first value is looked up by name and the second goes slot by slot; both must stop at the
  // same depth.
  for (const SpObject& tooDeep : {chain(SpCodec::MAX_DEPTH + 1), Typed(node, chain(SpCodec::MAX_DEPTH + 1))}) {
    Encoded refused = Encode(node, tooDeep);
    EXPECT_FALSE(refused.result.ok);
    EXPECT_THAT(refused.result.error, HasSubstr("nested deeper than 64"));
  }
  // The encoder will not write a message that is too deep, so an accepted one is wrapped by hand:
  // one slot of 0 for `inner`, a 4-byte length, then the body. The innermost node takes 14 bytes
  // and each of the 63 around it adds 8, so the body is 518 bytes and its length is written 6, 2,
  // 0, 0. The extra level pushes the point past the bound.
  std::vector<uint8_t> wrapped = {1, 0, 0, 0};
  for (int b = 0; b < 4; ++b) wrapped.push_back(static_cast<uint8_t>(deepest.bytes.size() >> (8 * b)));
  wrapped.insert(wrapped.end(), deepest.bytes.begin(), deepest.bytes.end());
  SpDecodeResult refused = SpCodec::DecodeFrom(*schema->GetType("Wrap"), wrapped, decoded);
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.error, HasSubstr("nested deeper than 64"));
}

// Decoded tables point at their type's key list, which must outlive the schema.
TEST(SpCodecTyped, DecodedTablesOutliveTheirSchema) {
  auto schema = Import(SCHEMA);
  const SpType& holder = *schema->GetType("Holder");
  SpObject value(ArgType::Table, {"pt", Pt(4, 5), "name", "kept"});
  Encoded encoded = Encode(holder, value);
  SpObject decoded;
  ASSERT_TRUE(SpCodec::DecodeFrom(holder, encoded.bytes, decoded).ok);
  // Drops the test's only reference to the manager. `holder` must not be used from here on; only
  // `decoded` may be.
  schema.reset();
  EXPECT_EQ(decoded, value);
  // All eight names are listed in tag order although just `pt` and `name` are set: the keys belong
  // to the type, not to the entries present.
  EXPECT_THAT(decoded.AsSpDict()->Keys(), ::testing::ElementsAre("pt", "pts", "sparse", "ints", "bools", "strs", "name", "d"));
  auto again = Import(SCHEMA);
  // The new import builds its types afresh, so a table decoded under the earlier schema must still
  // encode to the same bytes under this one.
  EXPECT_EQ(Encode(*again->GetType("Holder"), decoded).bytes, encoded.bytes);
}

// Importing and encoding typed tables on two threads at once shares the key lists safely.
TEST(SpCodecTyped, SchemasImportAndTypedTablesEncodeOnTwoThreads) {
  auto schema = Import(SCHEMA);
  const SpType& holder = *schema->GetType("Holder");
  SpObject value(ArgType::Table, {"pts", SpObject(ArgType::Array, {Pt(1, 2)}), "name", "both"});
  Encoded wire = Encode(holder, value);
  // Each pass imports the schema, decodes with it and drops both, so key lists are taken up and
  // released while the main thread encodes a table that uses its own schema's list.
  std::thread importer([&] {
    for (int i = 0; i < 200; ++i) {
      auto copy = Import(SCHEMA);
      SpObject decoded;
      ASSERT_TRUE(SpCodec::DecodeFrom(*copy->GetType("Holder"), wire.bytes, decoded).ok);
      ASSERT_EQ(decoded, value);
    }
  });
  SpObject decoded;
  ASSERT_TRUE(SpCodec::DecodeFrom(holder, wire.bytes, decoded).ok);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(Encode(holder, decoded).bytes, wire.bytes);
  importer.join();
}

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Reads two digits per byte, so "7fff" gives 0x7f and 0xff. A single digit left at the end is
  // ignored, and std::stoi throws if a pair does not start with a hex digit.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(SpCodecTyped, EveryExampleReencodesFromItsDecodedValue) {
  std::ifstream file(std::string(SPROTO_TESTDATA_DIR) + "/sproto-examples.json");
  ASSERT_TRUE(file) << "missing examples file";
  nlohmann::json examples = nlohmann::json::parse(file);
  // Without this an empty list would pass with nothing tested. A missing "cases" key is caught
  // too, because operator[] on a non-const object inserts null, which counts as empty.
  ASSERT_FALSE(examples["cases"].empty());
  for (const nlohmann::json& c : examples["cases"]) {
    // Adds the description to any failure in this pass, as the assertions below do not say which
    // example they belong to.
    SCOPED_TRACE(c["description"].get<std::string>());
    auto schema = Import(examples["schemas"][c["schema"].get<std::string>()].get<std::string>().c_str());
    ASSERT_TRUE(schema);
    const SpType* type = schema->GetType(c["type"].get<std::string>());
    ASSERT_NE(type, nullptr);
    std::vector<uint8_t> wire = FromHex(c["encoded_hex"].get<std::string>());
    SpObject decoded;
    ASSERT_TRUE(SpCodec::DecodeFrom(*type, wire, decoded).ok);
    Encoded again = Encode(*type, decoded);
    ASSERT_TRUE(again.result.ok) << again.result.error;
    // Comparing bytes is stricter than comparing values: the encoder must choose the same inline,
    // skip and width forms as the example, not merely something that decodes alike.
    EXPECT_EQ(again.bytes, wire);
  }
}

}  // namespace
