/*
 * Feeds literal texts to ParseJson and DumpJson and checks the values, the error messages with
 * their positions, the lenient options, the nesting limit and bad UTF-8. Success cases assert the
 * outcome before they dereference it, because reading a failed Outcome throws std::logic_error.
 * Error cases look for substrings, which leaves the rest of the parser's wording open.
 */
#include "engine/platform/json_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using ::testing::HasSubstr;

TEST(JsonText, ParsesAndDumpsCompact) {
  auto value = ParseJson(R"( {"resVersion": 3, "packs": [{"md5": "AB"}], "ok": true} )");
  ASSERT_TRUE(value) << value.Error();
  EXPECT_EQ((*value)["resVersion"], 3);
  EXPECT_EQ((*value)["packs"][0]["md5"], "AB");
  // nlohmann::json keeps object members sorted by key, so ok comes first here although the input
  // began with resVersion.
  EXPECT_EQ(DumpJson(*value), R"({"ok":true,"packs":[{"md5":"AB"}],"resVersion":3})");
  EXPECT_EQ(DumpJson(nlohmann::json::array()), "[]");
  EXPECT_EQ(DumpJson(nlohmann::json{{"a", 1}}, 2), "{\n  \"a\": 1\n}");
}

TEST(JsonText, ErrorsGivePositionInTheCallersText) {
  struct Row { std::string_view text; JsonParseOptions options; std::string_view error; };
  // In the first row tru ends at offset 17 and the parser fails on the space at 18. The second
  // line starts at offset 9, so the column is 18 - 9 + 1 = 10.
  const Row rows[] = {
      {"{\"a\": 1,\n \"b\": tru }", {}, "at line 2, column 10 (offset 18)"},
      {"", {}, "unexpected end of input"},
      {"[1, 2", {}, "at line 1, column 6"},
      {"{'x': 1}", {}, "invalid literal"},
      {"{\"a\": 1} // note", {}, "at line 1, column 10"},
      // Offsets count the caller's bytes even after single quotes were rewritten.
      {"{'a\"b': 'it\\'s', 'c': x}", {.singleQuotedStrings = true}, "at line 1, column 23 (offset 22)"},
  };
  for (const Row& row : rows) {
    auto value = ParseJson(row.text, row.options, "update_list.json");
    ASSERT_FALSE(value) << row.text;
    EXPECT_THAT(value.Error(), HasSubstr("update_list.json: ")) << row.text;
    EXPECT_THAT(value.Error(), HasSubstr(row.error)) << row.text;
  }
}

TEST(JsonText, SingleQuotesAndCommentsWhenAsked) {
  auto vector = ParseJson("{'x':1.5,'y':0,'z':-2}", {.singleQuotedStrings = true});
  ASSERT_TRUE(vector) << vector.Error();
  EXPECT_FLOAT_EQ((*vector)["x"].get<float>(), 1.5f);
  EXPECT_EQ((*vector)["z"], -2);

  // The rewrite escapes the inner double quotes and turns \' into a bare quote, but passes \n on
  // as two characters for the JSON parser to decode.
  auto mixed = ParseJson(R"({'say': 'he said "hi"', "it": 'it\'s', 'esc': '\n'})", {.singleQuotedStrings = true});
  ASSERT_TRUE(mixed) << mixed.Error();
  EXPECT_EQ((*mixed)["say"], "he said \"hi\"");
  EXPECT_EQ((*mixed)["it"], "it's");
  EXPECT_EQ((*mixed)["esc"], "\n");

  auto commented = ParseJson("{\"a\": 1 /* one */} // done", {.allowComments = true});
  ASSERT_TRUE(commented) << commented.Error();
  EXPECT_EQ((*commented)["a"], 1);
}

TEST(JsonText, NestingBeyondTheLimitIsRefused) {
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto refused = ParseJson(deep);
  ASSERT_FALSE(refused);
  // The bracket at index 512 is the first to reach depth 513, hence column 513.
  EXPECT_THAT(refused.Error(), HasSubstr("nesting deeper than 512 levels at line 1, column 513"));
  // Brackets inside strings are text, not nesting.
  std::string text = "[\"" + std::string(1000, '[') + "\\\"\"]";
  auto inString = ParseJson(text);
  ASSERT_TRUE(inString) << inString.Error();
  // The 1000 brackets plus the escaped quote, which does not end the string.
  EXPECT_EQ((*inString)[0].get<std::string>().size(), 1001u);
  // Exactly 512 levels pass, since only a depth greater than maxDepth is refused.
  auto shallow = ParseJson(std::string(512, '[') + std::string(512, ']'));
  EXPECT_TRUE(shallow) << shallow.Error();
}

TEST(JsonText, InvalidUtf8NeverThrows) {
  auto value = ParseJson("\"\xff\"");
  EXPECT_FALSE(value);
  // Building a value from a std::string does not check its encoding, so the bad byte survives
  // until the dump replaces it.
  nlohmann::json text = std::string("a\xff");
  EXPECT_EQ(DumpJson(text), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace engine
