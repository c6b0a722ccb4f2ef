/*
 * Runs XML elements through ObjectParser into rows of test types, then checks the fields, the
 * result and the error message. The Reflect overloads describe those types to the reflection
 * system, and a parse finds fields through that description alone. Text becomes an element by way
 * of Doc or an XmlScanner, and the element reaches the parser directly or through the row's own
 * Parse. The error text is static and outlives each test, so it tells something about a parse only
 * when that parse failed. The last test calls the converters without any XML.
 */
#include "framework/resources/object_parser.h"

#include <gtest/gtest.h>

#include "engine/core/reflection_builder.h"
#include "engine/platform/xml_scanner.h"
#include "framework/resources/config_item.h"
#include "framework/resources/xml_util.h"

// The values leave gaps, so a number such as 3 is a good integer yet matches no member.
enum class Quality { Common = 0, Rare = 5, Epic = 9 };

// A row with every field kind, plus kinds that attributes never set.
struct KindsRow : ConfigItem {
  int64_t i64 = 0;
  uint64_t u64 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  uint8_t u8 = 0;
  int8_t i8 = 0;
  float f32 = 0;
  double f64 = 0;
  // Not empty, so an attribute that stores "" can be told from one that was never applied.
  std::string text = "init";
  // Starts at a member other than the zero one, so text that leaves the field alone is not
  // mistaken for text that set it to 0.
  Quality quality = Quality::Rare;
  bool flag = false;
  engine::Vector3 pos{7, 7, 7};

  std::string GetKey() const override { return text; }
};

// The static local registers the type on the first call and returns the same object afterwards.
// SlotsOf keys its cache by the TypeInfo's address, so that address has to stay the same.
const engine::TypeInfo& Reflect(engine::TypeTag<Quality>) {
  static const engine::TypeInfo& type = engine::EnumBuilder<Quality>("test.Quality")
                                            .Entry("Common", Quality::Common)
                                            .Entry("Rare", Quality::Rare)
                                            .Entry("Epic", Quality::Epic)
                                            .Register();
  return type;
}

// `flag` and `pos` are registered although attributes never set them: they reach the filter in
// SlotsOf, which finds no writer for their kinds, and GetMember can still read them back.
const engine::TypeInfo& Reflect(engine::TypeTag<KindsRow>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<KindsRow>("test.KindsRow")
                                            .Field("i64", &KindsRow::i64)
                                            .Field("u64", &KindsRow::u64)
                                            .Field("i32", &KindsRow::i32)
                                            .Field("u32", &KindsRow::u32)
                                            .Field("i16", &KindsRow::i16)
                                            .Field("u16", &KindsRow::u16)
                                            .Field("u8", &KindsRow::u8)
                                            .Field("i8", &KindsRow::i8)
                                            .Field("f32", &KindsRow::f32)
                                            .Field("f64", &KindsRow::f64)
                                            .Field("text", &KindsRow::text)
                                            .Field("quality", &KindsRow::quality)
                                            .Field("flag", &KindsRow::flag)
                                            .Field("pos", &KindsRow::pos)
                                            .Register();
  return type;
}

// Inherits the fields of its base through the base's own table.
struct DerivedRow : KindsRow {
  // Declared by the parsed type itself, so its slot uses the row's own address, while the
  // inherited fields get theirs through instance.As.
  int32_t extra = 0;
  int hooks = 0;  // not a registered field
  void OnItemParsed() override { ++hooks; }
};

const engine::TypeInfo& Reflect(engine::TypeTag<DerivedRow>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<DerivedRow>("test.DerivedRow").Base<KindsRow>().Field("extra", &DerivedRow::extra).Register();
  return type;
}

namespace {

// Throws on malformed XML, so a mistake in a test's own text is not taken for a parser result.
engine::XmlDocument Doc(const std::string& text) {
  auto doc = XMLUtil::getXMLFromString(text);
  if (!doc) throw std::runtime_error(doc.Error());
  return std::move(doc).Value();
}

// Makes text fit for a double-quoted attribute: a<b&c" becomes a<b&amp;c&quot;. The '<' stays as
// it is, so that case also needs the XML reader to take a bare '<' in a value.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
  return out;
}

TEST(ObjectParserTest, EveryFieldKindWithGoodAndBadValues) {
  struct Case {
    std::string field;
    std::string text;
    engine::Value expected;  // None: a format error
  };
  const engine::Value BAD;
  const engine::TypeInfo& quality = engine::TypeOf<Quality>();
  // Builds the same pair of enum type and number that WriteEnum stores.
  auto q = [&](Quality v) { return engine::Value(engine::EnumValue{&quality, static_cast<int64_t>(v)}); };
  // Many cases sit at the edge between the plain readers and the general path. The plain integer
  // reader takes up to 18 digits, so 9223372036854775807, with 19, goes to ParseIntegerText. For
  // i8 the limit is 127, or 128 after a minus: -128 is read at once, while 128 is passed on and
  // fails there. 16777217 has 8 digits, one more than float division allows, so from_chars rounds
  // it. Empty text gives 0 because GetConvert returns early, but a single space is not empty and
  // fails as a number.
  const Case cases[] = {
      {"i64", "9223372036854775807", int64_t{9223372036854775807}},
      {"i64", "-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"i64", "9223372036854775808", BAD},
      {"i64", "99999999999999999999999", BAD},
      {"i64", "123456789012345678", int64_t{123456789012345678}},  // the longest plain cell
      {"i64", "-123456789012345678", int64_t{-123456789012345678}},
      {"i64", "-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"i64", "00012", int64_t{12}},
      {"i64", "-", BAD},
      {"i64", " 12 ", int64_t{12}},
      {"i64", "\t+5\n", int64_t{5}},
      {"i64", "", int64_t{0}},
      {"i64", "12a", BAD},
      {"i64", "1.0", BAD},
      {"i64", "0x10", BAD},
      {"i64", "--1", BAD},
      {"i64", "+-1", BAD},
      {"i64", "1 2", BAD},
      {"i64", " ", BAD},
      {"u64", "18446744073709551615", uint64_t{18446744073709551615u}},
      {"u64", "18446744073709551616", BAD},
      {"u64", "-1", BAD},
      {"u64", "-0", uint64_t{0}},
      {"i32", "2147483647", int32_t{2147483647}},
      {"i32", "-2147483648", std::numeric_limits<int32_t>::min()},
      {"i32", "2147483648", BAD},
      {"u32", "4294967295", uint32_t{4294967295u}},
      {"u32", "4294967296", BAD},
      {"i16", "-32768", int16_t{-32768}},
      {"i16", "32768", BAD},
      {"u16", "65535", uint16_t{65535}},
      {"u16", "65536", BAD},
      {"u8", "255", uint8_t{255}},
      {"u8", "256", BAD},
      {"u8", "-1", BAD},
      {"i8", "-128", int8_t{-128}},
      {"i8", "128", BAD},
      {"f32", "1.5", 1.5f},
      {"f32", "-1.25", -1.25f},
      {"f32", "16777217", 16777216.0f},  // rounds to the nearest float
      {"f32", "0.00000000000000000000000000000000000000000000001", BAD},  // below the smallest float
      {"f32", "1.5.2", BAD},
      {"f32", "-.5", -0.5f},
      {"f32", " -2.5e3 ", -2500.0f},
      {"f32", "+.5", 0.5f},
      {"f32", "3.", 3.0f},
      {"f32", "", 0.0f},
      {"f32", "1,5", BAD},
      {"f32", "abc", BAD},
      {"f32", "1e39", BAD},
      {"f32", "inf", BAD},
      {"f32", "NaN", BAD},
      {"f32", "0x1p3", BAD},
      {"f32", "1e", BAD},
      {"f64", "1e308", 1e308},
      {"f64", "1e309", BAD},
      {"f64", "0.1", 0.1},
      {"text", "", std::string()},
      {"text", "中文 Tiếng Việt", std::string("中文 Tiếng Việt")},
      {"text", "a<b&c\"", std::string("a<b&c\"")},
      {"quality", "Epic", q(Quality::Epic)},
      {"quality", "0", q(Quality::Common)},
      {"quality", "9", q(Quality::Epic)},
      {"quality", "3", q(Quality::Rare)},          // undefined value: unchanged
      {"quality", "Legendary", q(Quality::Rare)},  // not a member: unchanged
      {"quality", "epic", q(Quality::Rare)},       // names are exact
      {"quality", "", q(Quality::Rare)},
      {"flag", "true", false},                     // bool is never set from attributes
      {"pos", "1,2,3", engine::Vector3{7, 7, 7}},  // nor are vectors
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + "=\"" + c.text + "\"");
    engine::XmlDocument doc = Doc("<r><item " + c.field + "=\"" + Escape(c.text) + "\"/></r>");
    // A new row for each case, so a field the parse leaves alone still holds its declared default.
    KindsRow row;
    ObjectParser::Result result = ObjectParser::Parse(doc.ElementsByTagName("item")[0], row);
    if (c.expected.IsNone()) {
      EXPECT_EQ(result, ObjectParser::Result::FormatError);
      std::string prefix = "format error for field " + c.field + ", value is " + c.text + ", error message = ";
      // With a start position of 0, rfind can match only at the front, so 0 means the message
      // begins with the prefix.
      EXPECT_EQ(ObjectParser::lastError().rfind(prefix, 0), 0u) << ObjectParser::lastError();
      // Anything beyond the prefix is the converter's reason, which must not be empty.
      EXPECT_GT(ObjectParser::lastError().size(), prefix.size());
      continue;
    }
    EXPECT_EQ(result, ObjectParser::Result::OK) << ObjectParser::lastError();
    // Reading back by name through reflection lets one loop compare fields of every kind.
    auto value = engine::GetMember(engine::InstanceOf(row), c.field);
    ASSERT_TRUE(value.Ok()) << value.Error();
    EXPECT_EQ(*value, c.expected) << value->Describe() << " != " << c.expected.Describe();
  }
}

TEST(ObjectParserTest, FormatErrorStopsTheElementAndUnknownAttributesAreIgnored) {
  // `nope` and `I32` match no field name exactly, so they get no step in the plan. `i32` is
  // written before `f32` fails, and `text` comes after the failure.
  engine::XmlDocument doc = Doc(R"(<r><item nope="1" I32="9" i32="4" f32="bad" text="never"/></r>)");
  KindsRow row;
  EXPECT_EQ(ObjectParser::Parse(doc.ElementsByTagName("item")[0], row), ObjectParser::Result::FormatError);
  // Fields written before the bad one keep their new values; nothing is rolled back.
  EXPECT_EQ(row.i32, 4);
  EXPECT_EQ(row.text, "init");
  EXPECT_EQ(ObjectParser::lastError(), "format error for field f32, value is bad, error message = 'bad' is not a decimal number");
  // A later clean parse leaves the last error in place.
  engine::XmlDocument ok = Doc(R"(<r><item i32="5"/></r>)");
  EXPECT_EQ(ObjectParser::Parse(ok.ElementsByTagName("item")[0], row), ObjectParser::Result::OK);
  EXPECT_NE(ObjectParser::lastError().find("f32"), std::string::npos);
}

TEST(ObjectParserTest, RowParseFillsInheritedFieldsAndRunsTheHookEvenOnFailure) {
  engine::TypeOf<DerivedRow>();  // ConfigFile registers its row type; a bare Parse needs it done
  engine::XmlDocument doc = Doc(R"(<r><item i32="3" extra="4" text="k"/><item extra="x"/></r>)");
  auto items = doc.ElementsByTagName("item");
  // One vector serves both View calls; each view is parsed before the next call is made.
  std::vector<engine::XmlAttribute> attributes;
  DerivedRow row;
  EXPECT_TRUE(row.Parse(items[0].View(attributes)));
  EXPECT_EQ(row.i32, 3);
  EXPECT_EQ(row.extra, 4);
  EXPECT_EQ(row.text, "k");
  EXPECT_EQ(row.hooks, 1);
  DerivedRow bad;
  EXPECT_FALSE(bad.Parse(items[1].View(attributes)));
  // The hook ran although `extra` did not read, so an OnItemParsed override can't take the call as
  // a sign that the fields are good.
  EXPECT_EQ(bad.hooks, 1);
  EXPECT_EQ(ObjectParser::lastError().rfind("format error for field extra, value is x", 0), 0u);
}

// Elements of one scanned layout parsed into two row types in turn: each type reads the names
// with its own fields.
TEST(ObjectParserTest, OneLayoutParsedIntoTwoTypes) {
  engine::TypeOf<DerivedRow>();
  engine::XmlScanner scanner(R"(<r><item i32="4" extra="2" text="x"/><item i32="5" extra="3" text="y"/></r>)");
  // Steps onto <r>; each further Next in the loop steps onto an item.
  ASSERT_TRUE(scanner.Next());
  // The values are the items' `i32` attributes, and `extra` is two less in both: 4 with 2, then 5
  // with 3.
  for (int32_t i32 : {4, 5}) {
    ASSERT_TRUE(scanner.Next());
    KindsRow base;
    DerivedRow derived;
    // The same element goes to DerivedRow first and KindsRow second. `extra`, at position 1, has a
    // slot only in the derived type, so a plan shared between the types would be wrong for one of
    // them. Each TypeInfo therefore has its own TypeSlots with its own plan and last layout.
    // Taking the types in turn also makes SlotsOf switch between its cached entries instead of
    // staying on the last type.
    EXPECT_EQ(ObjectParser::Parse(scanner.Element(), derived), ObjectParser::Result::OK);
    EXPECT_EQ(ObjectParser::Parse(scanner.Element(), base), ObjectParser::Result::OK);
    EXPECT_EQ(base.i32, i32);
    EXPECT_EQ(derived.i32, i32);
    EXPECT_EQ(derived.extra, i32 - 2);
    EXPECT_EQ(base.text, derived.text);
  }
}

TEST(ObjectParserTest, UnregisteredRowTypeIsAProgrammingError) {
  // Has no Reflect overload, unlike the other row types here.
  struct Unregistered : ConfigItem {
    std::string GetKey() const override { return "k"; }
  };
  // The item has no attributes, so the exception can't come from a field or its text.
  engine::XmlDocument doc = Doc("<r><item/></r>");
  Unregistered row;
  std::vector<engine::XmlAttribute> attributes;
  EXPECT_THROW(row.Parse(doc.ElementsByTagName("item")[0].View(attributes)), std::logic_error);
}

TEST(ObjectParserTest, GetConvert) {
  EXPECT_EQ(*ObjectParser::GetConvert<int32_t>("42"), 42);
  EXPECT_EQ(*ObjectParser::GetConvert<int32_t>(std::nullopt), 0);
  EXPECT_EQ(*ObjectParser::GetConvert<float>("2.5"), 2.5f);
  EXPECT_EQ(*ObjectParser::GetConvert<std::string>(std::nullopt), "");
  // 300 is a good integer but above 255, so it is a failure and not 44, the value it would wrap
  // to.
  EXPECT_FALSE(ObjectParser::GetConvert<uint8_t>("300").Ok());
  const std::vector<std::string> values = {"1", "2", "3"};
  EXPECT_EQ(*ObjectParser::GetConvert<int32_t>(2, values), 3);
  // Index 3 equals the size, the first one out of range, and gives the default instead of a
  // failure.
  EXPECT_EQ(*ObjectParser::GetConvert<int32_t>(3, values), 0);
  EXPECT_NE(ObjectParser::ConverterFor(engine::ValueKind::Double), nullptr);
  // Bool is not in the converter table, so the lookup runs to its end and returns nullptr.
  EXPECT_EQ(ObjectParser::ConverterFor(engine::ValueKind::Bool), nullptr);
}

}  // namespace
