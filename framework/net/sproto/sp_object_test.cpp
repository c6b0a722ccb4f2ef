/*
 * Tests of SpObject, a value that can be null, a number, text, bytes, an array or a table, checked
 * through its public calls. Each test builds its own values, changes them, then reads them back by
 * key, by index or by enumeration. Tables come in two forms here: open ones that take new keys,
 * and dict ones whose key list is fixed when they are created. Array tests also look beneath
 * SpObject at the SpArray layout, because packing must not show in the values read back.
 */
#include "framework/net/sproto/sp_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/net/sproto/sp_log_capture.h"

using ::testing::ElementsAre;
using ArgType = SpObject::ArgType;

namespace {

// Builds the shared, read-only key list that CreateWithKeys takes.
std::shared_ptr<const std::vector<std::string>> Keys(std::vector<std::string> keys) {
  return std::make_shared<const std::vector<std::string>>(std::move(keys));
}

TEST(SpObject, ConstructorTakesPairsForTablesAndElementsForArrays) {
  // Items are read as key, value pairs, so the five here give two entries and the last one, having
  // no value, is dropped.
  SpObject table(ArgType::Table, {"what", "hi, i am c#", "n", 3, "odd"});
  EXPECT_TRUE(table.IsTable());
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.Get("what")->AsString(), "hi, i am c#");
  EXPECT_EQ(table.Get("n")->AsInt(), 3);
  EXPECT_EQ(table.Get("odd"), nullptr);
  // An item in key position must be text; the number 1 there makes the constructor throw.
  EXPECT_THROW(SpObject(ArgType::Table, {1, 2}), std::invalid_argument);

  SpObject array(ArgType::Array, {1, "two", true});
  ASSERT_TRUE(array.IsArray());
  EXPECT_EQ(array.Count(), 3u);
  EXPECT_TRUE(array.At(1).IsString());
  // Valid indices are 0 to 2. Reading past the end gives a null value instead of throwing.
  EXPECT_TRUE(array.At(3).IsNull());

  // An item list does not initialise a scalar: the Int type with {1} gives null, not 1.
  EXPECT_TRUE(SpObject(ArgType::Int, {1}).IsNull());
  EXPECT_TRUE(SpObject().IsNull());
}

TEST(SpObject, InsertAndAppendChangeTheKind) {
  SpObject value;
  value.Append(1);
  EXPECT_TRUE(value.IsArray());
  // Inserting by key turns the array into a table. The number needs more than 32 bits, so its kind
  // is Long, not Int.
  value.Insert("k", SpObject(int64_t{1} << 40));
  EXPECT_TRUE(value.IsTable());
  EXPECT_TRUE(value.Get("k")->IsLong());
  value.Insert("k", "replaced");
  EXPECT_EQ(value.Get("k")->AsString(), "replaced");
  value.Remove("k");
  EXPECT_EQ(value.Get("k"), nullptr);
}

TEST(SpObject, DictTableKeepsOnlyItsKeys) {
  SpObject decoded = SpObject::CreateWithKeys(Keys({"error_code", "msg"}));
  decoded.Insert("msg", "ok");
  // A key outside the list is dropped without an error, and Count covers only keys that hold a
  // value, hence 1 below.
  decoded.Insert("unknown", 5);
  EXPECT_EQ(decoded.Get("unknown"), nullptr);
  EXPECT_EQ(decoded.Count(), 1u);
  ASSERT_NE(decoded.AsSpDict(), nullptr);
  // ContainsKey answers from the key list, not from the values: "error_code" is contained although
  // its Get returns null.
  EXPECT_TRUE(decoded.AsSpDict()->ContainsKey("error_code"));
  EXPECT_FALSE(decoded.AsSpDict()->ContainsKey("unknown"));
  EXPECT_EQ(decoded.AsSpDict()->Get("error_code"), nullptr);

  std::vector<std::string> visited;
  decoded.ForEachEntry([&](std::string_view key, const SpObject&) { visited.emplace_back(key); });
  EXPECT_THAT(visited, ElementsAre("msg"));
  // Removing clears the value but leaves the key in the list, so it can still be found afterwards.
  decoded.Remove("msg");
  EXPECT_EQ(decoded.Count(), 0u);
  EXPECT_TRUE(decoded.AsSpDict()->ContainsKey("msg"));
}

TEST(SpDict, EnumerationYieldsEveryKeyInOrderWithNoneValues) {
  SpObject decoded = SpObject::CreateWithKeys(Keys({"a", "b", "c"}));
  decoded.Insert("b", 2);
  std::vector<std::string> seen;
  // Unlike ForEachEntry, this loop also yields keys without a value. Their entry.value is null and
  // must be tested before use.
  for (SpDict::Entry entry : *decoded.AsSpDict()) {
    seen.push_back(std::string(entry.key) + "=" + (entry.value ? std::to_string(entry.value->AsInt()) : "none"));
  }
  EXPECT_THAT(seen, ElementsAre("a=none", "b=2", "c=none"));
}

// Arrays pack integers and booleans while every element round-trips with its own type, and
// unpack in place (order and types kept) as soon as one does not.
TEST(SpObject, ArraysStayPackedOnlyWhileElementsKeepTheirType) {
  using Layout = SpArray::Layout;
  struct Case {
    const char* name;
    std::vector<SpObject> items;
    Layout layout;
  };
  // A wide long can sit among packed ints because its size tells it apart. A long of 5 would read
  // back as an Int, so it forces Objects.
  const Case cases[] = {
      {"ints", {1, -2, 70000}, Layout::Integers},
      {"longs beyond 32 bits", {int64_t{1} << 40, int64_t{-1} << 40}, Layout::Integers},
      {"ints then a wide long", {1, int64_t{1} << 40}, Layout::Integers},
      {"a small long keeps its type", {1, int64_t{5}}, Layout::Objects},
      {"booleans", {true, false, true}, Layout::Booleans},
      {"ints then a boolean", {1, 2, true}, Layout::Objects},
      {"booleans then an int", {true, 3}, Layout::Objects},
      {"ints then text", {1, 2, "three", 4}, Layout::Objects},
      {"doubles", {0.5, 1.5}, Layout::Objects},
  };
  for (const Case& c : cases) {
    SpObject array;
    // Appending one by one makes the layout change midway: in {1, 2, "three", 4} two integers are
    // already packed when the text arrives.
    for (const SpObject& item : c.items) array.Append(item);
    ASSERT_TRUE(array.IsArray()) << c.name;
    EXPECT_EQ(array.AsArray()->GetLayout(), c.layout) << c.name;
    ASSERT_EQ(array.Count(), c.items.size()) << c.name;
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(array.At(i), c.items[i]) << c.name << " #" << i;
    std::vector<SpObject> visited;
    array.ForEachElement([&](const SpObject& item) { visited.push_back(item); });
    EXPECT_EQ(visited, c.items) << c.name;
    SpObject copy = array;
    EXPECT_EQ(copy, array) << c.name;
    // No case is empty, so this catches an equality that ignores the elements.
    EXPECT_FALSE(copy == SpObject(SpObject::ArgType::Array, {})) << c.name;
  }
}

// An array's first storage shares its block; growing past it, changing layout and resizing
// move the elements to storage of their own and back without losing one.
TEST(SpArray, ElementsSurviveGrowingPastTheFirstStorage) {
  using Layout = SpArray::Layout;
  const std::string longText(40, 't');
  // The array ends with 40 + 1 + 40 = 81 elements, so even a capacity of 64 is outgrown.
  for (size_t capacity : {size_t{0}, size_t{3}, size_t{64}}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    SpObject array = SpObject::CreateArray(Layout::Objects, capacity);
    // Kept to check that growth moves only the elements: the SpArray itself must stay at the same
    // address.
    const SpArray* block = array.AsArray();
    std::vector<SpObject> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(i * 1000);
    expected.push_back(longText);  // unpacks the integers
    for (int i = 0; i < 40; ++i) expected.push_back(i % 2 ? SpObject(longText + std::to_string(i)) : SpObject(i));
    for (const SpObject& item : expected) array.Append(item);
    EXPECT_EQ(array.AsArray(), block);
    ASSERT_EQ(array.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(array.At(i), expected[i]) << i;
    SpObject copy = array;
    EXPECT_EQ(copy, array);

    // The span writes straight into the array, so the values set through it are what At returns.
    std::span<int64_t> ints = array.AsArray()->ResizeIntegers(100);
    for (size_t i = 0; i < ints.size(); ++i) ints[i] = static_cast<int64_t>(i);
    EXPECT_EQ(array.At(99), SpObject(99));
    // The old integers are not carried over: element 0 was the number 0 and is now null. The
    // earlier span must not be used after this call.
    std::span<SpObject> objects = array.AsArray()->ResizeObjects(2);
    EXPECT_TRUE(objects[0].IsNull());
    objects[1] = SpObject(longText);
    EXPECT_EQ(array.At(1), SpObject(longText));
  }
}

TEST(SpObject, TextOfAnyLengthSurvivesCopyMoveAndReplace) {
  // Lengths fall on both sides of the SHORT_TEXT limit. The last text is given its length
  // explicitly, since it holds zero bytes that would otherwise end it early.
  const std::string texts[] = {"", "x", std::string(SpObject::SHORT_TEXT, 'a'), std::string(SpObject::SHORT_TEXT + 1, 'b'),
                               std::string(5000, 'c'), std::string("\0\xff\0", 3)};
  for (const std::string& text : texts) {
    SpObject value(text);
    SpObject bytes = SpObject::FromBytes(text);
    SpObject copy = value;
    SpObject moved = std::move(copy);
    EXPECT_EQ(moved.AsString(), text);
    EXPECT_EQ(bytes.AsBytes().size(), text.size());
    EXPECT_TRUE(bytes.IsBytes());
    // Kind is part of equality: the same octets held as text and as bytes differ.
    EXPECT_FALSE(bytes == value);
    moved = bytes;
    EXPECT_EQ(moved, bytes);
    moved = SpObject(7);
    EXPECT_EQ(moved.AsInt(), 7);
  }
}

TEST(SpObject, DeepCloneSharesNothing) {
  // Nests an array and bytes in a table, which then goes inside a dict, so a clone that copied
  // only the outer level would be caught.
  SpObject original(ArgType::Table, {"list", SpObject(ArgType::Array, {1, 2}), "bin", SpObject::FromBytes(std::string("\x01\x02", 2))});
  SpObject dict = SpObject::CreateWithKeys(Keys({"inner"}));
  dict.Insert("inner", original);

  SpObject copy = dict.DeepClone();
  // Changes the clone two levels down; the source must still show two elements and two bytes.
  copy.Get("inner")->Get("list")->Append(3);
  copy.Get("inner")->Insert("bin", SpObject::FromBytes(std::string("\x09", 1)));
  EXPECT_EQ(dict.Get("inner")->Get("list")->Count(), 2u);
  EXPECT_EQ(dict.Get("inner")->Get("bin")->AsBytes().size(), 2u);
  EXPECT_NE(copy.AsSpDict(), nullptr);  // keeps the dict kind
  EXPECT_FALSE(copy == dict);
}

TEST(SpObject, AccessorsLogMisuseAndGiveDefaults) {
  SpLogCapture log;
  SpObject response = SpObject::CreateWithKeys(Keys({"error_code", "msg"}));
  response.Insert("msg", "fine");

  // The last argument chooses whether a missing value is logged. The default comes back either
  // way.
  EXPECT_EQ(SpObject::AsInt(&response, "error_code", -1, false), -1);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(SpObject::AsInt(&response, "error_code", -1, true), -1);
  EXPECT_THAT(log.Errors(), ElementsAre("SpObject AsInt Error, key: error_code"));
  EXPECT_EQ(SpObject::AsString(&response, "msg", "", true), "fine");
  EXPECT_EQ(SpObject::AsString(nullptr, "msg", "none", false), "none");
  EXPECT_TRUE(SpObject::AsBoolean(&response, "flag", true, true));
  EXPECT_EQ(SpObject::AsLong(&response, "big", 7, false), 7);
  EXPECT_EQ(SpObject::AsArray(&response, "list", false), nullptr);

  // Without a key there is no default to pass: reading text as a number or boolean gives 0 or
  // false and logs an error.
  EXPECT_EQ(response.Get("msg")->AsInt(), 0);
  EXPECT_FALSE(response.Get("msg")->AsBoolean());
  // The log accumulates in call order, and the calls that passed false have added nothing.
  EXPECT_THAT(log.Errors(), ElementsAre("SpObject AsInt Error, key: error_code", "SpObject AsBoolean Error, key: flag",
                                        "SpObject AsInt is Error", "SpObject AsBoolean is Error"));
}

}  // namespace
