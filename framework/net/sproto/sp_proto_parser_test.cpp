/*
 * Checks the schema parser through SpTypeManager::Import, the call that forwards to it. The tests
 * for valid text look at the finished manager: resolved type pointers, map keys, decimal scales
 * and protocol parts. The tests for bad text compare the full error message, so a change of
 * wording or of the reported position fails them. The built-in schemas serve as sample input
 * beside schemas written inline.
 */
#include "framework/net/sproto/sp_proto_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/net/sproto/sproto_builtin.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
// After a failed import the manager returned is null, with the parser's message already in the
// test log.
std::shared_ptr<const SpTypeManager> MustParse(std::string_view text) {
  SpImportResult result = SpTypeManager::Import(text);
  EXPECT_TRUE(result) << result.error;
  return result.manager;
}

TEST(SpProtoParser, BuiltInSchemas) {
  auto out = MustParse(c2s::sproto);
  const SpType* header = out->GetType("package");
  ASSERT_NE(header, nullptr);
  // Names come out in tag order, which ElementsAre checks along with their number.
  EXPECT_THAT(*header->FiledsNames(), ElementsAre("type", "session"));
  const SpProtocol* hello = out->GetProtocolByName("sayhello");
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(out->GetProtocolByTag(1), hello);
  // An inline request body is an ordinary type, registered under the protocol's name plus
  // ".request".
  EXPECT_EQ(hello->Request, out->GetType("sayhello.request"));
  EXPECT_EQ(hello->Response->GetFieldByTag(1)->Name, "msg");
  EXPECT_EQ(hello->Response->GetFieldByName("error_code")->Kind, SpFieldKind::Integer);

  auto in = MustParse(s2c::sproto);
  const SpProtocol* heartbeat = in->GetProtocolByName("heartbeat");
  ASSERT_NE(heartbeat, nullptr);
  EXPECT_EQ(heartbeat->Tag, 1);
  // A protocol with neither part is valid and leaves both pointers null.
  EXPECT_EQ(heartbeat->Request, nullptr);
  EXPECT_EQ(heartbeat->Response, nullptr);
}

// One schema that covers the grammar: comments, nested types, use before definition, both map
// forms, decimals, the built-in kinds and the ways to write a protocol part.
TEST(SpProtoParser, FullLanguage) {
  auto schema = MustParse(
      "# leading comment\n"
      ".Item { id 0 : integer  name 1 : string }\n"
      ".Pair {\n value 1 : Item\n key 0 : string # written out of order\n}\n"
      ".Outer {\n"
      "  .Item { x 0 : double }\n"
      "  local 0 : Item\n"
      "  global 1 : *Index\n"
      "  pairs 2 : *Pair()\n"
      "  money 3 : integer(2)\n"
      "  prices 4 : *integer(3)\n"
      "  raw 5 : bytes\n"
      "  blob 6 : *binary\n"
      "  flags 7 : *boolean\n"
      "  dotted 8 : Outer.Item\n"
      "  self 9 : Outer\n"
      "}\n"
      ".Index { byid 0 : *Item(id) }\n"
      "ping 10 { request Item response nil }\n"
      "pong 11 { response { ok 0 : boolean } }\n");
  const SpType* outer = schema->GetType("Outer");
  ASSERT_NE(outer, nullptr);
  // Two types are called Item. Inside Outer the nested one wins, while Index, declared at top
  // level, gets the global one below.
  EXPECT_EQ(outer->GetFieldByName("local")->Type, schema->GetType("Outer.Item"));
  // Index is defined after Outer, so this passes only if names are resolved after the whole text
  // is read.
  EXPECT_EQ(outer->GetFieldByName("global")->Type, schema->GetType("Index"));
  const SpField* global = schema->GetType("Index")->GetFieldByName("byid");
  EXPECT_EQ(global->Type, schema->GetType("Item"));
  EXPECT_EQ(global->MapKind, SpMapKind::Keyed);
  // MapKeyIndex is a position in Fields(), not a tag, so it has to be checked through the list.
  EXPECT_EQ(global->Type->Fields()[static_cast<size_t>(global->MapKeyIndex)].Name, "id");
  const SpField* pairs = outer->GetFieldByName("pairs");
  EXPECT_EQ(pairs->MapKind, SpMapKind::Pair);
  // Pair is written with value first, but key has tag 0 and value tag 1, so sorting by tag makes
  // key the map key.
  EXPECT_EQ(pairs->Type->Fields()[static_cast<size_t>(pairs->MapKeyIndex)].Name, "key");
  EXPECT_EQ(pairs->Type->Fields()[static_cast<size_t>(pairs->MapValueIndex)].Name, "value");
  // Two decimal digits give 10 * 10 = 100.
  EXPECT_EQ(outer->GetFieldByName("money")->DecimalScale, 100);
  EXPECT_TRUE(outer->GetFieldByName("prices")->IsArray);
  EXPECT_EQ(outer->GetFieldByName("prices")->DecimalDigits, 3);
  EXPECT_EQ(outer->GetFieldByName("raw")->Kind, SpFieldKind::Binary);
  // From inside Outer, "Outer.Outer.Item" is tried first and does not exist; the search then
  // reaches the global name "Outer.Item".
  EXPECT_EQ(outer->GetFieldByName("dotted")->Type, schema->GetType("Outer.Item"));
  EXPECT_EQ(outer->GetFieldByName("self")->Type, outer);
  EXPECT_THAT(*schema->GetType("Pair")->FiledsNames(), ElementsAre("key", "value"));
  // Outer's tags run from 0 to 9, so these two lie below and above the range; both must give null.
  EXPECT_EQ(outer->GetFieldByTag(-1), nullptr);
  EXPECT_EQ(outer->GetFieldByTag(100), nullptr);

  const SpProtocol* ping = schema->GetProtocolByName("ping");
  EXPECT_EQ(ping->Request, schema->GetType("Item"));
  // An explicit nil sets a flag and leaves Response null, so the flag is what sets it apart from a
  // response that was left out.
  EXPECT_TRUE(ping->ResponseNil);
  EXPECT_EQ(ping->Response, nullptr);
  EXPECT_EQ(schema->GetProtocolByTag(11)->Response, schema->GetType("pong.response"));
}

// Removes the carriage returns from a built-in schema and compares the result with the untouched
// text, by type names, field names and number of protocols.
TEST(SpProtoParser, CrLfAndLfGiveTheSameSchema) {
  std::string lf;
  for (char c : c2s::sproto) {
    if (c != '\r') lf += c;
  }
  auto a = MustParse(lf);
  auto b = MustParse(c2s::sproto);
  // Equal counts, together with finding each type of one schema in the other, show that both hold
  // the same set of type names.
  ASSERT_EQ(a->Types().size(), b->Types().size());
  for (const auto& [name, type] : a->Types()) {
    ASSERT_NE(b->GetType(name), nullptr) << name;
    EXPECT_EQ(*type->FiledsNames(), *b->GetType(name)->FiledsNames());
  }
  EXPECT_EQ(a->Protocols().size(), b->Protocols().size());
}

// Each case is a schema with one mistake and the exact message it must give. Lines and columns
// start at 1.
TEST(SpProtoParser, ErrorsNameLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The position depends on the check. Tag and digit errors point at the number, errors found
  // during field resolution at the field's name, and a text that ends early at the column after
  // its last character: 18 characters give column 19.
  const Case cases[] = {
      {".A {\n  x -1 : integer\n}", "line 2, column 5: negative tag -1"},
      {".A {\n  x 0 : integer\n  y 0 : string\n}", "line 3, column 5: tag 0 is repeated in type 'A'"},
      {".A {\n  x 0 : integer\n  x 1 : string\n}", "line 3, column 3: field 'x' is repeated in type 'A'"},
      {".A {\r  x 0 : integer }", "line 1, column 5: carriage return without line feed"},
      {".A {\n  x0 : integer\n}", "line 2, column 6: expected tag, found ':'"},
      {".A {\n  x 0 : Missing\n}", "line 2, column 3: unknown type 'Missing' for field 'x'"},
      {".A {\n  x 32767 : integer\n}", "line 2, column 5: SpType:AddField f.Tag is Too Large: tag 32767 is larger than 32766"},
      {".A {\n  x 99999999999999 : integer\n}", "line 2, column 5: SpType:AddField f.Tag is Too Large: tag 99999999999999 is larger than 32766"},
      {".A { x 0 : integer", "line 1, column 19: expected field name or '}', found end of text"},
      {".A { x 0 : integer }\n.A { y 0 : string }", "line 2, column 2: type 'A' is defined twice"},
      {".B { k 0 : *integer }\n.A { m 0 : *B(k) }", "line 2, column 6: field 'm': map key 'k' must be of a built-in type"},
      {".B { k 0 : integer }\n.A { m 0 : *B(q) }", "line 2, column 6: field 'm': type 'B' has no key field 'q'"},
      {".B { k 0 : integer }\n.A { m 0 : *B() }", "line 2, column 6: field 'm': *B() needs a type with exactly two fields"},
      {".B { k 0 : integer }\n.A { m 0 : B(k) }", "line 2, column 6: field 'm': a key in '(...)' needs an array of a struct type"},
      {".A { m 0 : integer(19) }", "line 1, column 20: decimal digits 19 is larger than 18"},
      {"p 1 {}\nq 1 {}", "line 2, column 3: protocol tag 1 is repeated"},
      {"p 1 {}\np 2 {}", "line 2, column 1: protocol 'p' is defined twice"},
      {"p 1 { request Nope }", "line 1, column 15: unknown type 'Nope'"},
      {"p 1 { request nil }", "line 1, column 15: unknown type 'nil'"},
      {"p 1 { response {} response {} }", "line 1, column 19: 'response' is repeated in protocol 'p'"},
      {"p 1 { reply {} }", "line 1, column 7: expected 'request', 'response' or '}', found 'reply'"},
      {".A { .B.C { } }", "line 1, column 7: type name 'B.C' may not contain '.'"},
      {".A { a.b 0 : integer }", "line 1, column 6: field name 'a.b' may not contain '.'"},
      {".integer { }", "line 1, column 2: type name 'integer' is reserved"},
      {".A { x 0 : integer }\n  $", "line 2, column 3: unexpected '$'"},
      {".A { x 0 : integer \x01 }", "line 1, column 20: unexpected byte 0x01"},
      {"{", "line 1, column 1: expected '.' type or protocol, found '{'"},
  };
  for (const Case& c : cases) {
    SpImportResult result = SpTypeManager::Import(c.text);
    // Printing the schema text on failure tells which row of the table went wrong.
    EXPECT_FALSE(result) << c.text;
    EXPECT_EQ(result.error, c.error) << c.text;
  }
}

// Opens 10000 blocks and closes none. T0 is at depth 1, so T32 at depth 33 is the first to be
// refused, and the rest of the text is never parsed.
TEST(SpProtoParser, DeepNestingIsAnErrorNotAStackOverflow) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += ".T" + std::to_string(i) + " {";
  SpImportResult result = SpTypeManager::Import(text);
  EXPECT_FALSE(result);
  EXPECT_THAT(result.error, HasSubstr("nested deeper than 32"));
}

}  // namespace
