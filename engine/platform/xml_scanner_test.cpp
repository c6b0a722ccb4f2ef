/*
 * Runs the scanner over short XML texts and checks its three results: the tags it reports, the
 * layout numbers it gives them, and the reason it stops early. For accepted texts the document
 * parser serves as the reference, with both readings turned into owned Tag lists, since the
 * scanner's attribute views hold only until the next call of Next. Next returns false both at the
 * end and on a decline, so Completed is consulted after each loop to tell the two apart.
 */
#include "engine/platform/xml_scanner.h"

#include <gtest/gtest.h>

#include "engine/platform/xml_scanner_compare.h"

namespace engine {
namespace {

using xml_compare::Parsed;
using xml_compare::Scanned;
using xml_compare::Tag;

// The byte order mark is stepped over before the start is recorded, so the declaration still
// counts as first. The item inside the CDATA section is content and must yield no tag.
TEST(XmlScanner, ReadsStartTagsWithDepthAndDecodedValues) {
  auto tags = Scanned(
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<t><item id=\"1\" name=\"a &amp; b\"/>"
      "<g><item id='2' v=\"&#x4E2D;&#25991;\"><![CDATA[<item id=\"x\"/>]]></item></g></t>");
  ASSERT_TRUE(tags);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Depth is the number of elements open before the tag: g closes no sibling but opens a level, so
  // its item is at 2. Hex 4E2D and decimal 25991 (hex 6587) become the two characters of v.
  EXPECT_EQ(*tags, (std::vector<Tag>{{0, "t", {}},
                                     {1, "item", Pairs{{"id", "1"}, {"name", "a & b"}}},
                                     {1, "g", {}},
                                     {2, "item", Pairs{{"id", "2"}, {"v", "中文"}}}}));
}

// Documents the scanner reads to the end: it must see exactly what the document parser sees.
TEST(XmlScanner, ReadsWhatTheDocumentParserReads) {
  // References that do not fit the accepted form stay as written: &#X41; has a capital X, and
  // &#12x; lacks the semicolon after its digits. 1114111 is 10FFFF in hex, the largest code
  // accepted. A carriage return with its line feed gives one space, while &#10; stays a line feed.
  // Seventeen attributes exceed the pairwise limit of 16, so their names are checked by sorting.
  const std::string_view documents[] = {
      R"(<r/>)",
      "<r>\n  <item a=\"1\"/>\n  <item b=\"2\"></item>\n</r>\n",
      R"(<?xml version="1.0"?><r/>)",
      R"(<?xml?><r/>)",
      R"(<r a="&lt;&gt;&amp;&quot;&apos;"/>)",
      R"(<r a="&nbsp;&amp&am;&#;&#x;&#12x;&#X41;&"/>)",
      R"(<r a="&#65;&#x41;&#xe9;&#x20AC;&#x1F600;&#xD800;&#1114111;"/>)",
      "<r a=\"x\ty\nz\r\nw\rv\"/>",
      "<r a=\"&#10;&#13;&#9;\"/>",
      R"(<r a='say "hi"' b="it's"/>)",
      R"(<r a = "1"   b="2"	/>)",
      R"(<r><item/></r  >)",
      R"(<ns:r x.y-z="1" _a="2" :b="3"/>)",
      "<表 名=\"值\"><行 列=\"Việt Nam\"/></表>",
      R"(<r><!-- <item a="1"/> --><item a="2"/></r><!-- tail -->)",
      R"(<r>text &unknown; <![CDATA[ <x a="1"/> ]]> more</r>)",
      R"(<r a1="1" a2="2" a3="3" a4="4" a5="5" a6="6" a7="7" a8="8" a9="9" a10="10" a11="11" a12="12" a13="13" a14="14" a15="15" a16="16" a17="17"/>)",
      R"(<r><a><b><c><d/></c></b></a><a/></r>)",
      // Rows that repeat, then change, the bytes before their names and values.
      R"(<r><item a="1" b="2" c="3"/><item a="1" b="2"/><item a="1" c="3"/><item a="1" bb="2" c="3"/>)"
      R"(<item  a="1"/><itemx a="1"/><item a='1'/><item a="1" b="&amp;"/><item a="1" b="2" c="3" d="4"/></r>)",
  };
  for (std::string_view text : documents) {
    SCOPED_TRACE(text);
    auto scanned = Scanned(text);
    // A decline gives nullopt, so the test must stop here before the result is dereferenced below.
    ASSERT_TRUE(scanned) << "declined";
    auto parsed = Parsed(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*scanned, *parsed);
    EXPECT_TRUE(xml_compare::LayoutsKeepTheirNames(text));
  }
}

// Rows that repeat their names share a layout, in one document only; any change of name,
// attribute or attribute count starts a new one.
TEST(XmlScanner, RepeatedRowsShareALayout) {
  // The lambda returns a value, so it can use EXPECT but not ASSERT, which returns from a void
  // function.
  auto layoutsOf = [](std::string_view text) {
    XmlScanner scanner(text);
    std::vector<uint64_t> layouts;
    while (scanner.Next()) layouts.push_back(scanner.Element().layout);
    EXPECT_TRUE(scanner.Completed()) << scanner.DeclineReason();
    return layouts;
  };
  const std::string_view table =
      R"(<r><item a="1" b="2"/><item a="33" b="&amp;"></item><item a="1" b="2" c="3"/><item a="1" b="2"/>)"
      R"(<item a="1"  b="2"/><item a="1" c="2"/><itemx a="1" b="2"/><item a="1" b="2"/></r>)";
  const std::vector<uint64_t> layouts = layoutsOf(table);
  ASSERT_EQ(layouts.size(), 9u);
  EXPECT_NE(layouts[0], layouts[1]);  // the root
  EXPECT_EQ(layouts[1], layouts[2]);  // other values, another ending
  // Each tag is compared only with the one before it. Tag 4 repeats the names of tag 1 but follows
  // three attributes, and tag 5 differs from tag 4 just by an extra space; both get new numbers.
  for (size_t changed = 3; changed < layouts.size(); ++changed) EXPECT_NE(layouts[changed], layouts[changed - 1]) << changed;
  EXPECT_NE(layoutsOf(table)[1], layouts[1]);  // the same text scanned again
}

// Anything outside the subset, or malformed, is declined and left to the document parser.
TEST(XmlScanner, DeclinesWhatItDoesNotCover) {
  // In the repeated-attribute case with three rows, the second row leaves the leads a, c, c but
  // proves only two distinct. The third row matches all three leads, and is caught because three
  // exceeds two. Texts holding NUL carry explicit lengths, as a plain literal would end there.
  const struct {
    std::string_view text;
    std::string_view reason;
  } cases[] = {
      {"", "no root element"},
      {"  <!-- only a comment -->", "no root element"},
      {R"(<!DOCTYPE r><r/>)", "markup declaration"},
      {R"(<?xml version="1.0" encoding="ISO-8859-1"?><r/>)", "declared encoding"},
      {R"(<?xml version="1.0" x="encoding='latin1'"?><r/>)", "declared encoding"},
      {R"(<?xml version="1.0?"?><r/>)", "odd declaration"},
      {R"( <?xml version="1.0"?><r/>)", "processing instruction"},
      {R"(<r/><?pi data?>)", "processing instruction"},
      {R"(text<r/>)", "text outside the root element"},
      {R"(<r/>tail)", "text outside the root element"},
      {R"(<r/><r/>)", "second root element"},
      {R"(<r><a></b></r>)", "mismatched end tag"},
      {R"(<r><a>)", "unclosed element"},
      {R"(<r a="1" a="2"/>)", "repeated attribute"},
      {R"(<r><i a="1" b="2" c="3"/><i a="1" c="3"/><i a="1" c="3" c="4"/></r>)", "repeated attribute"},
      {R"(<r a="1"b="2"/>)", "bad attribute"},
      {R"(<r a=1/>)", "unquoted attribute value"},
      {R"(<r a/>)", "attribute without a value"},
      {R"(<r a="1)", "unclosed attribute value"},
      {R"(<r a="&#0;"/>)", "character reference out of range"},
      {R"(<r a="&#x110000;"/>)", "character reference out of range"},
      {R"(<r a="&#00000065;"/>)", "long character reference"},
      {R"(<r><![CDATA[x</r>)", "unclosed CDATA section"},
      {R"(<r><!-- x</r>)", "unclosed comment"},
      {R"(< r/>)", "unrecognized tag"},
      {R"(<r/ >)", "bad tag end"},
      {std::string_view("<r a=\"x\0y\"/>", 12), "NUL character"},
      {std::string_view("<r>x\0</r>", 9), "NUL character"},
      {std::string_view("\xFF\xFE<\0r\0/\0>\0", 10), "text outside the root element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    XmlScanner scanner(c.text);
    // A decline may follow good tags, as with a second root, so the loop reads until Next gives
    // up.
    while (scanner.Next()) {
    }
    EXPECT_FALSE(scanner.Completed());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the offset's number open.
    EXPECT_EQ(scanner.DeclineReason().rfind(std::string(c.reason) + " at offset ", 0), 0u) << scanner.DeclineReason();
  }
}

}  // namespace
}  // namespace engine
