/*
 * Checks how JSON text fills reflected structs by field name, and how those structs are written
 * back. The Reflect overloads register the test types and supply the names used as JSON keys and
 * in error messages. A table drives most of the reading checks: each row is parsed into a newly
 * built UpdateList and must either pass its own check or fail with exactly the given message.
 * Separate tests then cover a list as the top-level value, a round trip through text, and strict
 * reading.
 */
#include "engine/core/json_mapping.h"

#include <gtest/gtest.h>

namespace json_mapping_test {

using engine::TypeBuilder;
using engine::TypeInfo;
using engine::TypeTag;
using nlohmann::json;

// Without explicit values Stable is 0 and Beta is 1, so the number 1 reads as Beta while 4 names
// no member.
enum class Channel { Stable, Beta };

struct Pack {
  std::string url;
  int64_t size = 0;
  std::string md5;
};

// Some defaults are neither empty nor zero ("1.0", 1.5), so a case can tell a kept default from a
// member that was cleared.
struct UpdateList {
  std::string app_version = "1.0";
  int res_version = 0;
  bool force = false;
  float ratio = 1.5f;
  Channel channel = Channel::Stable;
  std::vector<Pack> packs;
  engine::Vector3 offset;
  std::vector<int> ids;
  Pack main;
};

// The TypeTag parameter selects the overload and carries no data. The static local makes
// registration happen on the first call; later calls return the same reference.
const TypeInfo& Reflect(TypeTag<Channel>) {
  static const TypeInfo& type =
      engine::EnumBuilder<Channel>("test.Channel").Entry("Stable", Channel::Stable).Entry("Beta", Channel::Beta).Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Pack>) {
  static const TypeInfo& type = TypeBuilder<Pack>("test.Pack")
                                    .Field("url", &Pack::url)
                                    .Field("size", &Pack::size)
                                    .Field("md5", &Pack::md5)
                                    .Register();
  return type;
}

// The strings are both the JSON keys and the path parts in errors, so changing one here breaks the
// table rows that use it.
const TypeInfo& Reflect(TypeTag<UpdateList>) {
  static const TypeInfo& type = TypeBuilder<UpdateList>("test.UpdateList")
                                    .Field("app_version", &UpdateList::app_version)
                                    .Field("res_version", &UpdateList::res_version)
                                    .Field("force", &UpdateList::force)
                                    .Field("ratio", &UpdateList::ratio)
                                    .Field("channel", &UpdateList::channel)
                                    .Field("packs", &UpdateList::packs)
                                    .Field("offset", &UpdateList::offset)
                                    .Field("ids", &UpdateList::ids)
                                    .Field("main", &UpdateList::main)
                                    .Register();
  return type;
}

// A row with an empty error needs a check, because calling an empty std::function throws; a
// failing row can leave it empty, since its check is never called.
struct ReadCase {
  const char* json;
  const char* error;  // empty: must succeed
  std::function<void(const UpdateList&)> check;
};

TEST(JsonMapping, ReadsRecordsByFieldName) {
  const ReadCase cases[] = {
      {R"({"app_version":"2.0","res_version":3})", "",
       [](const UpdateList& u) {
         EXPECT_EQ(u.app_version, "2.0");
         EXPECT_EQ(u.res_version, 3);
         EXPECT_EQ(u.ratio, 1.5f);  // missing: default kept
       }},
      {R"({"extra":{"deep":[1]},"res_version":2})", "", [](const UpdateList& u) { EXPECT_EQ(u.res_version, 2); }},
      {R"({"app_version":null})", "", [](const UpdateList& u) { EXPECT_EQ(u.app_version, "1.0"); }},
      {R"({"res_version":3.0,"ratio":2})", "",
       [](const UpdateList& u) {
         EXPECT_EQ(u.res_version, 3);
         EXPECT_EQ(u.ratio, 2.0f);
       }},
      {R"({"channel":"Beta"})", "", [](const UpdateList& u) { EXPECT_EQ(u.channel, Channel::Beta); }},
      {R"({"channel":1})", "", [](const UpdateList& u) { EXPECT_EQ(u.channel, Channel::Beta); }},
      {R"({"offset":[1,2.5,-3]})", "", [](const UpdateList& u) { EXPECT_EQ(u.offset, (engine::Vector3{1, 2.5f, -3})); }},
      {R"({"packs":[{"url":"a","size":10},{"url":"b","md5":"ff"}]})", "",
       [](const UpdateList& u) {
         ASSERT_EQ(u.packs.size(), 2u);
         EXPECT_EQ(u.packs[0].size, 10);
         EXPECT_EQ(u.packs[1].md5, "ff");
       }},
      // a nested record starts from its current value: main.size was 7 before reading
      {R"({"main":{"url":"m"}})", "",
       [](const UpdateList& u) {
         EXPECT_EQ(u.main.url, "m");
         EXPECT_EQ(u.main.size, 7);
       }},
      {R"({"res_version":"3"})", "res_version: expected Int32, got String \"3\"", {}},
      {R"({"res_version":1.5})", "res_version: value 1.5 is not a whole number for Int32", {}},
      {R"({"res_version":99999999999})", "res_version: value 99999999999 is out of range for Int32", {}},
      {R"({"force":1})", "force: expected Bool, got Int64 1", {}},
      {R"({"app_version":[1]})", "app_version: expected String, got a JSON array", {}},
      {R"({"packs":[{"url":"a"},{"size":"x"}]})", "packs[1].size: expected Int64, got String \"x\"", {}},
      {R"({"packs":{}})", "packs: expected List<test.Pack>, got a JSON object", {}},
      {R"({"packs":[3]})", "packs[0]: expected a JSON object for test.Pack, got the number 3", {}},
      {R"({"channel":"Gamma"})", "channel: 'Gamma' is not a member of enum test.Channel", {}},
      {R"({"channel":4})", "channel: 4 is not a value of enum test.Channel", {}},
      {R"({"offset":[1,2]})", "offset: expected Vector3 as an array of 3 numbers, got 2 elements", {}},
      {R"({"offset":[1,"a",3]})", "offset[1]: expected a number, got String \"a\"", {}},
      {R"({"offset":[1,1e300,3]})", "offset[1]: value 1e+300 is out of range for Float", {}},
      {R"({"ids":[1,null]})", "ids[1]: expected Int32, got null", {}},
      {R"([1,2])", "expected a JSON object for test.UpdateList, got a JSON array", {}},
  };
  for (const ReadCase& c : cases) {
    UpdateList list;
    // Differs from Pack's default of 0, so the "main" row shows that the old value was kept and
    // not rebuilt.
    list.main.size = 7;
    auto read = engine::FromJson(json::parse(c.json), list);
    if (std::string(c.error).empty()) {
      // An ASSERT leaves the whole test, so the rows after one with the wrong outcome do not run;
      // the JSON text in the message tells which row it was.
      ASSERT_TRUE(read.Ok()) << c.json << ": " << read.Error();
      c.check(list);
    } else {
      ASSERT_FALSE(read.Ok()) << c.json;
      EXPECT_EQ(read.Error(), c.error) << c.json;
    }
  }
}

TEST(JsonMapping, ListsOfRecordsAndBack) {
  auto packs = engine::FromJson<std::vector<Pack>>(json::parse(R"([{"url":"u1","size":1},{"url":"u2"}])"));
  ASSERT_TRUE(packs.Ok()) << packs.Error();
  ASSERT_EQ(packs->size(), 2u);
  EXPECT_EQ((*packs)[1].url, "u2");
  EXPECT_EQ((*packs)[1].size, 0);

  UpdateList list;
  // 0.1f widened to double is about 0.10000000149, so the dump below shows whether the shortest
  // decimal text was used.
  list.ratio = 0.1f;
  list.channel = Channel::Beta;
  list.packs = *packs;
  list.offset = {0.5f, 0, -1};
  list.ids = {4, 5};
  json written = engine::ToJson(list);
  EXPECT_EQ(written["ratio"].dump(), "0.1");
  EXPECT_EQ(written["channel"], "Beta");
  EXPECT_EQ(written["packs"][0]["url"], "u1");
  EXPECT_EQ(written["offset"].dump(), "[0.5,0.0,-1.0]");

  // Goes through dumped text, not the json object, so number formatting and parsing are part of
  // the trip.
  auto back = engine::FromJson<UpdateList>(json::parse(written.dump()));
  ASSERT_TRUE(back.Ok()) << back.Error();
  // UpdateList has no operator==, so the two are compared through their JSON form.
  EXPECT_EQ(engine::ToJson(*back), written);
  EXPECT_EQ(back->ratio, 0.1f);
  EXPECT_EQ(back->packs[0].size, 1);
}

TEST(JsonMapping, StrictReadingRejectsUnknownFields) {
  Pack pack;
  engine::JsonReadOptions strict;
  strict.rejectUnknownFields = true;
  // Calls ReadJsonFields directly because FromJson takes no options. url is a known field, so the
  // error comes from colour alone.
  auto read = engine::ReadJsonFields(json::parse(R"({"url":"x","colour":"red"})"), engine::InstanceOf(pack), strict);
  EXPECT_EQ(read.Error(), "colour: unknown field on test.Pack");
}

}  // namespace json_mapping_test
