/*
 * Checks the XML document tree and the pull reader against short texts built in the tests. The
 * document tests go from parsing and lookup through error texts, entities and encodings to
 * editing, saving and loading again; the reader tests flatten a walk into one string and compare
 * it whole. A parse hands back either a result or an error text, and the tests look at both sides.
 * They share no changing state, so their order does not matter.
 */
#include "engine/platform/xml_document.h"
#include "engine/platform/xml_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::string_view TABLE = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- audio table -->
<config>
  <item id="1" name="click" volume="0.5"/>
  <item volume="1" id="2" name="bgm &amp; more"><note>loops</note></item>
  <group><item id="3"/></group>
</config>)";

// Copies the attributes in the order the element gives them, so one comparison covers names,
// values and order. Lookups by name would not notice a changed order.
std::vector<std::pair<std::string, std::string>> AttributePairs(const XmlElement& element) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const XmlAttribute& attribute : element.Attributes()) out.emplace_back(attribute.name, attribute.value);
  return out;
}

TEST(XmlDocument, ElementsByTagAndAttributesInDocumentOrder) {
  auto document = XmlDocument::Parse(TABLE);
  ASSERT_TRUE(document) << document.Error();
  EXPECT_EQ(document->Root().Name(), "config");
  auto items = document->ElementsByTagName("item");
  ASSERT_EQ(items.size(), 3u);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(AttributePairs(items[0]), (Pairs{{"id", "1"}, {"name", "click"}, {"volume", "0.5"}}));
  // Source order is kept, not sorted: volume stays ahead of id, and the escaped ampersand arrives
  // decoded.
  EXPECT_EQ(AttributePairs(items[1]), (Pairs{{"volume", "1"}, {"id", "2"}, {"name", "bgm & more"}}));
  EXPECT_EQ(items[2].Attribute("id"), "3");
  EXPECT_EQ(items[2].Parent().Name(), "group");
  EXPECT_EQ(items[0].Attribute("missing"), std::nullopt);
  EXPECT_EQ(items[1].Child("note").Text(), "loops");
  // Children looks one level down, Descendants through the whole tree. Item 3 sits inside group,
  // so the root has two item children but three item descendants.
  EXPECT_EQ(document->Root().Children("item").size(), 2u);
  EXPECT_EQ(document->Root().Children().size(), 3u);
  EXPECT_EQ(document->Root().Descendants("item").size(), 3u);
  EXPECT_FALSE(items[0].Child("none"));
  EXPECT_FALSE(XmlElement().Attribute("id"));
}

TEST(XmlDocument, ParseErrorsNameLineColumnAndOffset) {
  struct Row { std::string_view text; std::string_view error; };
  const Row rows[] = {
      {"<a>\n  <b></a>", "line 2, column 8 (offset 11)"},
      {"<a>\n<b x=\"1\" x=\"2\"/></a>", "duplicate attribute \"x\" on <b> at line 2, column 2 (offset 5)"},
      {"<a>", "Start-end tags mismatch"},
      {"", "No document element"},
      {"<!-- only a comment -->", "No document element"},
      {"<a b=1/>", "attribute"},
  };
  for (const Row& row : rows) {
    auto document = XmlDocument::Parse(row.text, {}, "audioConfig");
    ASSERT_FALSE(document) << row.text;
    EXPECT_THAT(document.Error(), HasSubstr("audioConfig: ")) << row.text;
    EXPECT_THAT(document.Error(), HasSubstr(row.error)) << row.text;
  }
}

// Small elements are scanned pairwise, large ones sorted; either way the error names the
// smallest repeated name, and unique names pass.
TEST(XmlDocument, DuplicateAttributesOnSmallAndLargeElements) {
  // Writes count attributes n0, n1 and so on, then extra. A count of 15 with n3 added therefore
  // makes 16 attributes, with n3 there twice.
  auto element = [](int count, std::string_view extra) {
    std::string text = "<a";
    for (int i = 0; i < count; ++i) text += " n" + std::to_string(i) + "=\"v\"";
    return text + std::string(extra) + "/>";
  };
  // The text is an owned string because element returns a temporary, which a view would outlive.
  struct Row { std::string text; std::string_view error; };
  // Smallest means first in string order: of the repeated n7 and n12 the error names n12, since
  // '1' sorts before '7'.
  const Row rows[] = {
      {"<b z=\"1\" y=\"1\" z=\"2\" y=\"2\"/>", "duplicate attribute \"y\" on <b>"},
      {element(15, " n3=\"w\""), "duplicate attribute \"n3\" on <a>"},
      {element(40, " n39=\"w\""), "duplicate attribute \"n39\" on <a>"},
      {element(40, " n7=\"w\" n12=\"w\""), "duplicate attribute \"n12\" on <a>"},
      {element(16, ""), ""},
      {element(40, ""), ""},
  };
  for (const Row& row : rows) {
    auto document = XmlDocument::Parse(row.text);
    if (row.error.empty()) {
      EXPECT_TRUE(document) << document.Error();
    } else {
      ASSERT_FALSE(document) << row.text;
      EXPECT_THAT(document.Error(), HasSubstr(row.error)) << row.text;
    }
  }
}

TEST(XmlDocument, EntitiesAreNeverExpandedOrFetched) {
  // External entity: a parser that fetched it would put the file's text into the element.
  const std::string external = R"(<?xml version="1.0"?>
<!DOCTYPE root [<!ENTITY xxe SYSTEM "file:///etc/passwd"><!ENTITY local "expanded">]>
<root a="&local;">&xxe;|&local;|&lt;&#65;</root>)";
  auto document = XmlDocument::Parse(external);
  ASSERT_TRUE(document) << document.Error();
  // References to declared entities stay as written, while the built-in one for < and the numeric
  // one for A are decoded.
  EXPECT_EQ(document->Root().Text(), "&xxe;|&local;|<A");
  EXPECT_EQ(document->Root().Attribute("a"), "&local;");

  // Exponential entity nesting: expanded it would be 10^9 bytes; here it stays a few bytes.
  std::string laughs = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  // Each level refers ten times to the level below. Level 1 names the plain lol, level 2 names
  // lol1, and so on up to lol9.
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    laughs += "\">";
  }
  laughs += "]><lolz>&lol9;</lolz>";
  auto bomb = XmlDocument::Parse(laughs);
  ASSERT_TRUE(bomb) << bomb.Error();
  EXPECT_EQ(bomb->Root().Text(), "&lol9;");
  // The source never holds lollol, so finding it in the output would mean that some level had been
  // expanded.
  EXPECT_THAT(bomb->ToText(false), ::testing::Not(HasSubstr("lollol")));
}

TEST(XmlDocument, EncodingsAreDetected) {
  // The byte order mark must be dropped, and the three bytes of the value must come back unchanged
  // as UTF-8.
  const std::vector<uint8_t> utf8Bom = {0xEF, 0xBB, 0xBF, '<', 'a', ' ', 'n', '=', '"', 0xE4, 0xB8, 0xAD, '"', '/', '>'};
  auto fromBom = XmlDocument::ParseBytes(utf8Bom);
  ASSERT_TRUE(fromBom) << fromBom.Error();
  EXPECT_EQ(fromBom->Root().Attribute("n"), "\xE4\xB8\xAD");
  // UTF-16 little endian with its byte order mark: <b/>
  const std::vector<uint8_t> utf16 = {0xFF, 0xFE, '<', 0, 'b', 0, '/', 0, '>', 0};
  auto fromUtf16 = XmlDocument::ParseBytes(utf16);
  ASSERT_TRUE(fromUtf16) << fromUtf16.Error();
  EXPECT_EQ(fromUtf16->Root().Name(), "b");
}

TEST(XmlDocument, EditsSaveAndReadBack) {
  auto document = XmlDocument::Parse(R"(<cfg><item id="1" name="a"/></cfg>)");
  ASSERT_TRUE(document);
  XmlElement item = document->Root().Child("item");
  // Setting an existing attribute replaces its value; setting a new one adds it behind the others,
  // as the order read back below shows.
  item.SetAttribute("name", "b & <c>");
  item.SetAttribute("extra", "x");
  EXPECT_TRUE(item.RemoveAttribute("id"));
  EXPECT_FALSE(item.RemoveAttribute("id"));
  document->Root().AppendChild("item").SetAttribute("id", "2");

  auto path = std::filesystem::temp_directory_path() / ("xml_test_" + std::to_string(::getpid()) + ".xml");
  ASSERT_TRUE(document->SaveFile(path));
  auto loaded = XmlDocument::LoadFile(path);
  // Removed before the content is checked, so a failed check leaves no file behind. The last check
  // of this test also needs it gone: loading the path again must fail and name it.
  std::filesystem::remove(path);
  ASSERT_TRUE(loaded) << loaded.Error();
  auto items = loaded->ElementsByTagName("item");
  ASSERT_EQ(items.size(), 2u);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(AttributePairs(items[0]), (Pairs{{"name", "b & <c>"}, {"extra", "x"}}));
  EXPECT_EQ(items[1].Attribute("id"), "2");
  // The ampersand and < are escaped in an attribute value, while > is written as it is.
  EXPECT_THAT(loaded->ToText(false), HasSubstr("name=\"b &amp; &lt;c>\""));

  XmlDocument built;
  built.SetRoot("root").AppendChild("leaf");
  EXPECT_EQ(built.ToText(false), "<?xml version=\"1.0\"?><root><leaf/></root>");
  EXPECT_THAT(XmlDocument::LoadFile(path).Error(), HasSubstr(path.string()));
}

// Code that called itself once for each level would need 200000 nested calls here, in parsing,
// searching, writing or reading.
TEST(XmlDocument, DeepNestingDoesNotExhaustTheStack) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<d>";
  deep += "<leaf/>";
  for (int i = 0; i < 200000; ++i) deep += "</d>";
  auto document = XmlDocument::Parse(deep);
  ASSERT_TRUE(document) << document.Error();
  EXPECT_EQ(document->ElementsByTagName("leaf").size(), 1u);
  // The declaration takes 21 characters, 22 - 1, and the rest must keep its length.
  EXPECT_EQ(document->ToText(false).size(), deep.size() + 22 - 1);  // declaration added, "<leaf/>" kept
  auto reader = XmlReader::FromText(deep);
  ASSERT_TRUE(reader);
  int maxDepth = 0;
  while (reader->Read()) maxDepth = std::max(maxDepth, reader->Depth());
  // The outermost element has depth 0, so the innermost d is at 199999 and leaf at 200000.
  EXPECT_EQ(maxDepth, 200000);
}

// Flattens a walk into one line of kind, depth, name, value and a slash for an empty element. An
// element b at depth 1 that holds t gives "element1:b text2=t end1:b ". The reader is used up
// afterwards.
std::string Trace(XmlReader& reader) {
  std::string trace;
  // Indexed by the number of the XmlNodeKind, so the order must follow that enum. A kind added at
  // its end needs a word here, or the lookup runs past the array.
  static const char* KINDS[] = {"none", "element", "end", "text", "cdata", "space", "comment", "pi", "declaration"};
  while (reader.Read()) {
    trace += KINDS[static_cast<int>(reader.Kind())];
    trace += std::to_string(reader.Depth());
    if (!reader.Name().empty()) trace.append(":").append(reader.Name());
    if (reader.Kind() == XmlNodeKind::Text || reader.Kind() == XmlNodeKind::Comment) trace.append("=").append(reader.Value());
    if (reader.IsEmptyElement()) trace += "/";
    trace += " ";
  }
  return trace;
}

TEST(XmlReader, VisitsNodesInDocumentOrder) {
  const std::string_view text = "<?xml version=\"1.0\"?><!--c--><a x=\"1\">\n <b>t</b><e/><![CDATA[d]]></a>";
  auto reader = XmlReader::FromText(text);
  ASSERT_TRUE(reader) << reader.Error();
  // The empty element e has no end node, and cdata shows no value because Trace prints values for
  // text and comments only.
  EXPECT_EQ(Trace(*reader),
            "declaration0:xml comment0=c element0:a space1 element1:b text2=t end1:b element1:e/ cdata1 end0:a ");
  EXPECT_FALSE(reader->Read());

  // Plain XmlParseOptions drop the comment and the white space between tags, which the reader's
  // own defaults keep.
  auto filtered = XmlReader::FromText(text, XmlParseOptions{});
  ASSERT_TRUE(filtered);
  EXPECT_EQ(Trace(*filtered), "declaration0:xml element0:a element1:b text2=t end1:b element1:e/ cdata1 end0:a ");

  auto again = XmlReader::FromText(text);
  // Read lands on the declaration; MoveToContent then passes the comment and stops at the element
  // a.
  ASSERT_TRUE(again->Read() && again->MoveToContent());
  EXPECT_EQ(again->Name(), "a");
  EXPECT_EQ(again->Attribute("x"), "1");
  EXPECT_EQ(again->Element().Child("b").Text(), "t");
}

// The text is parsed when the reader is made, so a mismatch is reported before a node is visited.
// The position is that of the name in the closing tag: offset 8, column 9.
TEST(XmlReader, MalformedTextFailsWhenMade) {
  auto reader = XmlReader::FromText("<a><b></a>", XmlReader::READER_DEFAULTS, "i18nAppStrings");
  ASSERT_FALSE(reader);
  EXPECT_THAT(reader.Error(), HasSubstr("i18nAppStrings: Start-end tags mismatch at line 1, column 9 (offset 8)"));
  EXPECT_THAT(XmlReader::FromFile("/nonexistent/x.xml").Error(), HasSubstr("/nonexistent/x.xml"));
}

}  // namespace
}  // namespace engine
