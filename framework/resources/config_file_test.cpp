/*
 * Loads small XML tables through ConfigFile and checks the rows kept, their order and the exact
 * errors logged. The fixture writes the tables into a bundle and puts it in the process-wide
 * BundleMgr, where the ConfigFile constructor finds its text, so Tables must run before the file
 * is constructed. NamedRow is the row type in most tests; one uses ResourceConfigItem.
 */
#include "framework/resources/config_file.h"

#include <gtest/gtest.h>

#include <tuple>

#include "engine/core/reflection_builder.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resource_config_item.h"
#include "framework/resources/resources_test_util.h"

// The name is the key, so a row with a missing or empty name has no key and is dropped. The
// defaults 0 and 1 show which fields a row left unset.
struct NamedRow : ConfigItem {
  std::string name;
  int32_t count = 0;
  float volume = 1;
  std::string GetKey() const override { return name; }
};

// Ties the attribute names to the members. The static makes the registration happen once, however
// often the type is asked for.
const engine::TypeInfo& Reflect(engine::TypeTag<NamedRow>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<NamedRow>("test.NamedRow")
                                            .Field("name", &NamedRow::name)
                                            .Field("count", &NamedRow::count)
                                            .Field("volume", &NamedRow::volume)
                                            .Register();
  return type;
}

namespace {

using restest::LogCapture;

// Tables as text assets of a normal config bundle of their own.
class ConfigFileTest : public ::testing::Test {
 protected:
  // The manager outlives the test, so its config bundle is remembered here and put back in
  // TearDown.
  void SetUp() override {
    m_saved = BundleMgr::instance().m_normalCfgBundle;
    m_dir = restest::FreshDir("config_file");
  }
  void TearDown() override {
    BundleMgr::instance().m_normalCfgBundle = m_saved;
    std::filesystem::remove_all(m_dir);
  }
  // Sets the member directly instead of going through LoadAssetBundle, whose map would keep
  // returning the first bundle. A test can therefore call this repeatedly, each time with new
  // tables.
  void Tables(const std::vector<std::pair<std::string, std::string>>& tables) {
    std::vector<std::pair<std::string, std::string>> assets;
    for (const auto& [name, text] : tables) assets.emplace_back("Config/" + name, text);
    restest::WriteBundle(m_dir / "normalcfg.bundle", assets);
    BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(m_dir / "normalcfg.bundle");
  }

  std::shared_ptr<engine::AssetBundle> m_saved;
  std::filesystem::path m_dir;
};

// Lists the keys in the map's own iteration order, which the tests compare with the order of the
// rows in the document.
std::vector<std::string> Keys(const ConfigItemMap<NamedRow>& items) {
  std::vector<std::string> keys;
  for (const auto& entry : items) keys.push_back(entry.key);
  return keys;
}

// Element names are case-sensitive, so "Item" is not a row, and the nested "a" keeps its place
// between "b" and "c". The value 0.5 has an exact float form, so comparing with EXPECT_EQ is
// sound.
TEST_F(ConfigFileTest, RowsAtAnyDepthInDocumentOrder) {
  Tables({{"t", R"(<root><!-- comment --><item name="b" count="2"/>
      <group><item name="a" count="1" volume="0.5"/><Item name="capital"/></group><item name="c"/></root>)"}});
  LogCapture log;
  ConfigFile<NamedRow> file("t");
  EXPECT_EQ(Keys(file.GetAllItems()), (std::vector<std::string>{"b", "a", "c"}));
  ASSERT_NE(file.GetItem("a"), nullptr);
  EXPECT_EQ(file.GetItem("a")->count, 1);
  EXPECT_EQ(file.GetItem("a")->volume, 0.5f);
  EXPECT_EQ(file.GetItem("c")->volume, 1.0f);
  EXPECT_EQ(file.GetItem("capital"), nullptr);
  EXPECT_EQ(file.GetItem("absent"), nullptr);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(ConfigFileTest, BadDataIsLoggedAndTheRestLoads) {
  struct Case {
    std::string name;
    std::string table;  // empty: the asset is absent
    std::vector<std::string> keys;
    std::vector<std::string> errors;
  };
  const std::string FAILED = "Init Config File Error filePath = t";
  // The errors are listed in the order they are logged: row problems by row, then the summary,
  // then FAILED. Repeated or missing keys alone do not fail a load, so those cases lack the FAILED
  // line. Format errors of several rows run together in one "InitFile error" line without a
  // separator, which is why two literals are joined for rows "a" and "c".
  const Case cases[] = {
      {"duplicate key keeps the first",
       R"(<r><item name="a" count="1"/><item name="a" count="2"/><item name="b"/></r>)",
       {"a", "b"},
       {"cfg has contains the same key,key:a"}},
      {"malformed numbers fail their rows, which are still stored",
       R"(<r><item name="a" count="12a" volume="2"/><item name="b" count="3"/><item name="c" volume="x"/></r>)",
       {"a", "b", "c"},
       {"InitFile error format error for field count, value is 12a, error message = '12a' is not a decimal integer"
        "format error for field volume, value is x, error message = 'x' is not a decimal number",
        FAILED}},
      {"out of range is a format error",
       R"(<r><item name="a" count="2147483648"/></r>)",
       {"a"},
       {"InitFile error format error for field count, value is 2147483648, error message = '2147483648' is outside "
        "the range of Int32 (-2147483648 to 2147483647)",
        FAILED}},
      {"a row without its key is skipped",
       R"(<r><item count="1"/><item name="b"/><item name=""/></r>)",
       {"b"},
       {"cfg item has no key, skipped,file:t,row:1", "cfg item has no key, skipped,file:t,row:3"}},
      {"a table the forward scan declines at its end logs each row once",
       R"(<r><item name="a" count="1"/><item name="a"/><item count="3"/><item name="b" count="x"/></r><?pi tail?>)",
       {"a", "b"},
       {"cfg has contains the same key,key:a", "cfg item has no key, skipped,file:t,row:3",
        "InitFile error format error for field count, value is x, error message = 'x' is not a decimal integer",
        FAILED}},
      {"no item elements",
       R"(<r><Item name="a"/></r>)",
       {},
       {"Cannot find Elements item, file name = ", FAILED}},
      {"malformed document",
       R"(<r><item name="a"></r>)",
       {},
       {"get xml cfg error, exp:  t: ", "Read Cfg Error, null == doc, path: t", FAILED}},
      {"missing table",
       "",
       {},
       {"getXMLFromAssetBundle textAsset == null", "Read Cfg Error, null == doc, path: t", FAILED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bundle is still valid here but holds another table, so the load fails on the missing
    // asset and not on a missing bundle.
    if (c.table.empty()) {
      Tables({{"other", "<r/>"}});
    } else {
      Tables({{"t", c.table}});
    }
    LogCapture log;
    ConfigFile<NamedRow> file("t");
    EXPECT_EQ(Keys(file.GetAllItems()), c.keys);
    std::vector<std::string> errors = log.Errors();
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors.front());
    // rfind with position 0 can match only at the start, so this is a prefix test; the expected
    // texts may leave out the end of a message, such as the parser's own details.
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
  }
}

// Parsing the row stops at count="12a": count keeps its default 0, and the volume="2" that follows
// is never applied, leaving 1.
TEST_F(ConfigFileTest, RowsKeepFieldsSetBeforeTheirFirstBadAttribute) {
  Tables({{"t", R"(<r><item name="a" count="12a" volume="2"/></r>)"}});
  LogCapture log;
  ConfigFile<NamedRow> file("t");
  ASSERT_NE(file.GetItem("a"), nullptr);
  EXPECT_EQ(file.GetItem("a")->count, 0);
  EXPECT_EQ(file.GetItem("a")->volume, 1.0f);
}

TEST_F(ConfigFileTest, WithoutTheConfigBundle) {
  // TearDown puts the saved bundle back, so the null does not reach other tests.
  BundleMgr::instance().m_normalCfgBundle = nullptr;
  LogCapture log;
  ConfigFile<NamedRow> file("t");
  EXPECT_TRUE(file.GetAllItems().empty());
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"getXMLFromAssetBundle assetBundle == null",
                                                    "Read Cfg Error, null == doc, path: t",
                                                    "Init Config File Error filePath = t"}));
}

TEST_F(ConfigFileTest, InitFileAddsToTheRowsAlreadyLoaded) {
  Tables({{"t", R"(<r><item name="a"/></r>)"}});
  ConfigFile<NamedRow> file("t");
  auto more = engine::XmlDocument::Parse(R"(<r><item name="b"/><item name="a" count="9"/></r>)");
  ASSERT_TRUE(more.Ok());
  // Created after the constructor and the parse, so it captures only what InitFile logs.
  LogCapture log;
  // The repeated "a" is logged but is no failure, so the result is true; the row loaded first
  // stays, with count 0 instead of 9.
  EXPECT_TRUE(file.InitFile(*more));
  EXPECT_EQ(Keys(file.GetAllItems()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(file.GetItem("a")->count, 0);
  EXPECT_EQ(log.Count("cfg has contains the same key,key:a"), 1);
}

// Row 2 lacks an id and row 3 a path, and either leaves the key empty. An id of "0" is a valid
// key, and row 5 repeats "1", so the errors come for rows 2, 3 and 5, in that order.
TEST_F(ConfigFileTest, ResourceRowsNeedAnIdAndAPath) {
  Tables({{"resources", R"(<r><item id="1" editorPath="Sound/boom.wav" desc="boom"/>
      <item editorPath="Sound/noid.wav"/><item id="3"/><item id="0" editorPath="Zero/zero.png"/>
      <item id="1" editorPath="Sound/dup.wav"/></r>)"}});
  LogCapture log;
  ConfigFile<ResourceConfigItem> file("resources");
  std::vector<std::string> keys;
  for (const auto& entry : file.GetAllItems()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(file.GetItem("1")->ToString(), "id = 1,path = Sound/boom.wav,description = boom");
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"cfg item has no key, skipped,file:resources,row:2",
                                                    "cfg item has no key, skipped,file:resources,row:3",
                                                    "cfg has contains the same key,key:1"}));
}

// Enough rows to span many storage blocks and index growths, with dropped rows among them.
// Runs of rows that share an attribute order, broken by rows that reorder, add or drop
// attributes: each row is read by its own names.
TEST_F(ConfigFileTest, RowsThatChangeTheirAttributesReadEachByItsOwnNames) {
  Tables({{"t", R"(<r>
      <item name="a" count="1" volume="2"/><item name="b" count="2" volume="3"/>
      <item volume="4" name="c" count="3"/><item volume="5" name="d" count="4"/>
      <item name="e" extra="9" count="5"/><item name="f" extra="9" count="6"/>
      <group name="g" count="99"/><item name="h" count="8"/><item name="i" count="9" volume="10"/></r>)"}});
  ConfigFile<NamedRow> file("t");
  // "e", "f" and "h" have no volume and must show the default 1, not the value of a row before
  // them. The unknown attribute "extra" is ignored, and "g" is absent because its element is a
  // group, not an item.
  const std::vector<std::tuple<std::string, int32_t, float>> expected = {
      {"a", 1, 2}, {"b", 2, 3}, {"c", 3, 4}, {"d", 4, 5}, {"e", 5, 1}, {"f", 6, 1}, {"h", 8, 1}, {"i", 9, 10}};
  ASSERT_EQ(file.GetAllItems().size(), expected.size());
  for (const auto& [name, count, volume] : expected) {
    const NamedRow* row = file.GetItem(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->count, count) << name;
    EXPECT_EQ(row->volume, volume) << name;
  }
}

TEST_F(ConfigFileTest, LargeTablesKeepOrderAndEveryRow) {
  constexpr int ROWS = 5000;
  std::string table = "<r>";
  std::vector<std::string> expected;
  int repeats = 0;
  for (int i = 0; i < ROWS; ++i) {
    // This test comes first, so a number that meets both conditions, such as 38 (38 % 11 = 5, 38 %
    // 7 = 3), gives a row without a key and is not counted as a repeat.
    if (i % 11 == 5) {
      table += "<item count=\"" + std::to_string(i) + "\"/>";  // no key
    } else if (i % 7 == 3) {
      // Number 0 meets neither condition, so "row0" is already taken when the first repeat comes
      // at 3. The count of -1 would show up below if a repeat replaced the first row.
      table += "<item name=\"row0\" count=\"-1\"/>";  // a key taken by the first row
      ++repeats;
    } else {
      table += "<item name=\"row" + std::to_string(i) + "\" count=\"" + std::to_string(i) + "\"/>";
      expected.push_back("row" + std::to_string(i));
    }
  }
  Tables({{"t", table + "</r>"}});
  LogCapture log;
  ConfigFile<NamedRow> file("t");
  EXPECT_EQ(Keys(file.GetAllItems()), expected);
  for (const std::string& key : expected) {
    const NamedRow* row = file.GetItem(key);
    ASSERT_NE(row, nullptr) << key;
    // Each count was written from the same number as its name, so this catches a key that leads to
    // another row's data.
    EXPECT_EQ("row" + std::to_string(row->count), key);
  }
  // 5 % 11 is 5, so that row was written without a name and must not be found.
  EXPECT_EQ(file.GetItem("row5"), nullptr);
  EXPECT_EQ(log.Count("cfg has contains the same key,key:row0"), repeats);
}

}  // namespace
