/*
 * Exercises XMLUtil against bundle assets, in-memory strings and files on disk, mostly through
 * both the tree form and the forward reader. The checks separate three outcomes: an error result
 * for malformed markup, a successful but empty result for a missing file or empty asset, and a
 * parsed document. Log text is part of the contract, so LogCapture is created before the calls
 * whose messages are counted. Bundle tests write a real bundle and load it back, and the config
 * test places its bundle in the shared BundleMgr.
 */
#include "framework/resources/xml_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resources_test_util.h"

namespace {

using restest::LogCapture;

// Writes the assets to disk and loads them back, so the tests go through the real bundle loader.
// Each caller passes its own directory name, which keeps the two cfg.bundle files apart.
std::shared_ptr<engine::AssetBundle> BundleOf(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& assets) {
  auto path = restest::FreshDir(dir) / "cfg.bundle";
  restest::WriteBundle(path, assets);
  return engine::AssetBundle::LoadFromFile(path);
}

TEST(XMLUtilTest, ContentFromBundlesAndItsFailures) {
  // Assets are stored under "Config/" but requested by bare name, so asking for "table" has to
  // find "Config/table".
  auto bundle = BundleOf("xml_content", {{"Config/table", "<root><item a=\"1\"/></root>"}, {"Config/empty", ""},
                                         {"Config/broken", "<root><item></root>"}});
  LogCapture log;
  EXPECT_EQ(XMLUtil::GetXmlContent(bundle, "table").value_or("?"), "<root><item a=\"1\"/></root>");
  EXPECT_FALSE(XMLUtil::GetXmlContent(nullptr, "table"));
  EXPECT_EQ(log.Count("getXMLFromAssetBundle assetBundle == null"), 1);
  EXPECT_FALSE(XMLUtil::GetXmlContent(bundle, "absent"));
  EXPECT_EQ(log.Count("getXMLFromAssetBundle textAsset == null"), 1);

  auto doc = XMLUtil::getXMLFromAssetBundle(bundle, "table");
  ASSERT_TRUE(doc.Ok() && doc->has_value());
  EXPECT_EQ((*doc)->ElementsByTagName("item").size(), 1u);
  // An empty asset is not a parse error: the result is Ok and holds no document, whereas the
  // mismatched tag in "broken" gives an error that names the asset.
  auto empty = XMLUtil::getXMLFromAssetBundle(bundle, "empty");
  ASSERT_TRUE(empty.Ok());
  EXPECT_FALSE(empty->has_value());
  auto broken = XMLUtil::getXMLFromAssetBundle(bundle, "broken");
  ASSERT_FALSE(broken.Ok());
  EXPECT_NE(broken.Error().find("broken"), std::string::npos) << broken.Error();
  EXPECT_FALSE(XMLUtil::GetXMLFromAssetBundle(bundle, "broken").Ok());
}

TEST(XMLUtilTest, EssentialConfigLogsParseErrorsWithThePath) {
  BundleMgr& mgr = BundleMgr::instance();
  auto saved = mgr.m_normalCfgBundle;
  // GetEssentialXmlCfg and GetXmlCfgByReader take only a path, so the bundle they read has to be
  // supplied through the manager.
  mgr.m_normalCfgBundle = BundleOf("xml_essential", {{"Config/ok", "<r><item/></r>"}, {"Config/bad", "<r><item></r>"}});
  LogCapture log;
  EXPECT_TRUE(XMLUtil::GetEssentialXmlCfg("ok"));
  EXPECT_TRUE(XMLUtil::GetXmlCfgByReader("ok"));
  EXPECT_FALSE(XMLUtil::GetEssentialXmlCfg("bad"));
  EXPECT_FALSE(XMLUtil::GetXmlCfgByReader("bad"));
  auto errors = log.Errors();
  // One error comes from each of the two "bad" lookups; the "ok" lookups must log none.
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& e : errors) {
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means the message starts with this text. The two spaces after "exp:" are part of it.
    EXPECT_EQ(e.rfind("get xml cfg error, exp:  ", 0), 0u) << e;
    EXPECT_NE(e.find(" path: bad"), std::string::npos) << e;
  }
  mgr.m_normalCfgBundle = saved;
}

TEST(XMLUtilTest, DoctypeEntitiesAreNeverExpanded) {
  // Declares one internal and one external entity. References to both must come back as literal
  // text, while the predefined &amp; is still decoded, turning "a&amp;b" into "a&b".
  const char* text = R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY big "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"><!ENTITY ext SYSTEM "file:///etc/passwd">]>
<r><item key="&big;" other="&ext;" amp="a&amp;b"/></r>)";
  auto doc = XMLUtil::getXMLFromString(text);
  ASSERT_TRUE(doc.Ok()) << doc.Error();
  auto items = doc->ElementsByTagName("item");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(XMLUtil::tryGetString(items[0], "key", ""), "&big;");
  EXPECT_EQ(XMLUtil::tryGetString(items[0], "other", ""), "&ext;");
  EXPECT_EQ(XMLUtil::tryGetString(items[0], "amp", ""), "a&b");
}

TEST(XMLUtilTest, NumberAttributes) {
  // The values sit on the edges of the parsers: " 42 " has spaces to trim, 2147483648 is one above
  // the int32 maximum, and 1e39 is beyond the float maximum of about 3.4e38.
  auto doc = XMLUtil::getXMLFromString(
      R"(<r><item i=" 42 " n="-7" big="2147483648" bad="12a" f="1.5" e="-2.5e3" inf="INF" ninf="-INF" nan="NaN"
                  comma="1,5" s="text" huge="1e39"/></r>)");
  ASSERT_TRUE(doc.Ok()) << doc.Error();
  engine::XmlElement item = doc->ElementsByTagName("item")[0];
  EXPECT_EQ(*XMLUtil::tryGetInt32(item, "i", 0), 42);
  EXPECT_EQ(*XMLUtil::tryGetInt32(item, "n", 0), -7);
  EXPECT_EQ(*XMLUtil::tryGetInt32(item, "absent", 9), 9);
  // A present but unusable value is an error and does not fall back to the default: out of range,
  // trailing letter, fraction and plain text. The message has to name the attribute.
  for (const char* key : {"big", "bad", "f", "s"}) {
    auto value = XMLUtil::tryGetInt32(item, key, 0);
    ASSERT_FALSE(value.Ok()) << key;
    EXPECT_NE(value.Error().find(key), std::string::npos) << value.Error();
  }
  EXPECT_FLOAT_EQ(*XMLUtil::tryGetFloat(item, "f", 0), 1.5f);
  EXPECT_FLOAT_EQ(*XMLUtil::tryGetFloat(item, "e", 0), -2500.0f);
  EXPECT_FLOAT_EQ(*XMLUtil::tryGetFloat(item, "i", 0), 42.0f);
  EXPECT_TRUE(std::isinf(*XMLUtil::tryGetFloat(item, "inf", 0)));
  EXPECT_LT(*XMLUtil::tryGetFloat(item, "ninf", 0), 0);
  EXPECT_TRUE(std::isnan(*XMLUtil::tryGetFloat(item, "nan", 0)));
  EXPECT_FLOAT_EQ(*XMLUtil::tryGetFloat(item, "absent", 0.25f), 0.25f);
  // A decimal comma is rejected outright, so "1,5" becomes neither 1.5 nor 15.
  EXPECT_FALSE(XMLUtil::tryGetFloat(item, "comma", 0).Ok());
  EXPECT_FALSE(XMLUtil::tryGetFloat(item, "huge", 0).Ok());
  EXPECT_EQ(XMLUtil::tryGetString(item, "s", "d"), "text");
  EXPECT_EQ(XMLUtil::tryGetString(item, "absent", "d"), "d");
}

TEST(XMLUtilTest, ReaderVisitsItemsAndReadsTheirAttributes) {
  // The input mixes a comment, a nested group, whitespace and a capitalised Item among the items.
  // filterElement returns true for nodes to skip, and since names are case-sensitive only "a" and
  // "b" remain.
  auto reader = XMLUtil::GetXMLFromString("<r><!-- note --><group><item key=\"a\" n=\"1\"/></group>\n<item key=\"b\"/><Item key=\"c\"/></r>");
  ASSERT_TRUE(reader.Ok());
  std::vector<std::string> keys;
  while (reader->Read()) {
    if (XMLUtil::filterElement(*reader)) continue;
    keys.push_back(XMLUtil::tryGetString(*reader, "key", ""));
    // The second item has no "n", so this also checks that a missing attribute yields the default
    // as an Ok result.
    EXPECT_TRUE(XMLUtil::tryGetInt32(*reader, "n", 0).Ok());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
}

TEST(XMLUtilTest, FilesGetBytesAppendedUnlessXmlOrBytes) {
  // Each file is written through a temporary stream that closes at the end of its statement, so
  // the content is on disk before it is read.
  auto dir = restest::FreshDir("xml_files");
  { std::ofstream(dir / "table.bytes") << "<r><item/></r>"; }
  { std::ofstream(dir / "plain.xml") << "<r/>"; }
  LogCapture log;
  auto byBytes = XMLUtil::getXMLFromFile((dir / "table").string());
  ASSERT_TRUE(byBytes.Ok() && byBytes->has_value());
  auto byXml = XMLUtil::getXMLFromFile((dir / "plain.xml").string());
  ASSERT_TRUE(byXml.Ok() && byXml->has_value());
  EXPECT_TRUE(XMLUtil::GetXMLFromFile((dir / "table.bytes").string())->has_value());

  // "plain" has no extension, so ".bytes" is appended and the existing plain.xml is not tried.
  // Both forms return Ok without a value, but the tree form logs a warning and the reader form an
  // error.
  std::string missing = (dir / "plain").string();
  auto tree = XMLUtil::getXMLFromFile(missing);
  ASSERT_TRUE(tree.Ok());
  EXPECT_FALSE(tree->has_value());
  EXPECT_EQ(log.Lines(engine::LogType::Warning),
            std::vector<std::string>{"getXMLFromFile error, file not exist. Path: " + missing + ".bytes"});
  auto reader = XMLUtil::GetXMLFromFile(missing);
  ASSERT_TRUE(reader.Ok());
  EXPECT_FALSE(reader->has_value());
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"getXMLFromFile error, file not exist. Path: " + missing + ".bytes"});
  std::filesystem::remove_all(dir);
}

TEST(XMLUtilTest, AttributeEditing) {
  auto doc = XMLUtil::getXMLFromString("<r><item a=\"1\" b=\"2\"/></r>");
  ASSERT_TRUE(doc.Ok());
  engine::XmlElement item = doc->ElementsByTagName("item")[0];
  // With the last argument true an empty value removes the attribute, so "a" disappears; with
  // false the empty value is stored, so "b" stays as "".
  XMLUtil::SetXmlAttribute(item, "a", "", true);
  XMLUtil::SetXmlAttribute(item, "b", "", false);
  XMLUtil::SetXmlAttribute(item, "c", "3", true);
  XMLUtil::WriteXmlAttributes(*doc, item, "d", "4");
  // Rewriting "c" changes 3 to 5 in place, which is why it still precedes "d" in the output.
  XMLUtil::WriteXmlAttributes(*doc, item, "c", "5");
  EXPECT_EQ(doc->ToText(false), "<?xml version=\"1.0\"?><r><item b=\"\" c=\"5\" d=\"4\"/></r>");
}

}  // namespace
