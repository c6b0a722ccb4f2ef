/*
 * Checks the parsing, path and range functions, mostly with tables of inputs and expected results
 * that a loop walks through. The functions take plain strings and return values, so no socket,
 * file or running server is involved and the tests can run in any order.
 */
#include "tools/update-server/http/http_message.h"

#include <gtest/gtest.h>

namespace update_server {
namespace {

TEST(ResolveRange, OneRangeOnAHundredByteFile) {
  using Kind = ByteRange::Kind;
  struct Case {
    const char* header;
    Kind kind;
    uint64_t first, last;
  };
  // Every row is resolved against 100 bytes, so the last offset is 99. "bytes=-30" counts from the
  // end, 100 - 30 = 70, while the number in the last row is one more than a uint64_t can hold and
  // so falls back to the whole file.
  const Case cases[] = {
      {"", Kind::Whole, 0, 99},
      {"bytes=10-", Kind::Partial, 10, 99},
      {"bytes=0-0", Kind::Partial, 0, 0},
      {"bytes=10-19", Kind::Partial, 10, 19},
      {"bytes=90-500", Kind::Partial, 90, 99},  // the end is clamped
      {"bytes=99-", Kind::Partial, 99, 99},
      {"bytes=-30", Kind::Partial, 70, 99},
      {"bytes=-300", Kind::Partial, 0, 99},
      {"bytes=100-", Kind::Unsatisfiable, 0, 0},  // a complete file asked for more
      {"bytes=5000-6000", Kind::Unsatisfiable, 0, 0},
      {"bytes=-0", Kind::Unsatisfiable, 0, 0},
      {"bytes=20-10", Kind::Whole, 0, 99},  // malformed ranges are ignored
      {"bytes=0-1,5-6", Kind::Whole, 0, 99},
      {"items=0-5", Kind::Whole, 0, 99},
      {"bytes=x-", Kind::Whole, 0, 99},
      {"bytes=-", Kind::Whole, 0, 99},
      {"bytes=18446744073709551616-", Kind::Whole, 0, 99},  // overflows 64 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    ByteRange range = ResolveRange(c.header, 100);
    EXPECT_EQ(range.kind, c.kind);
    // An unsatisfiable result selects no bytes, so its offsets are left unchecked.
    if (c.kind != Kind::Unsatisfiable) {
      EXPECT_EQ(range.first, c.first);
      EXPECT_EQ(range.last, c.last);
    }
  }
  EXPECT_EQ(ResolveRange("bytes=0-", 0).kind, Kind::Unsatisfiable);
}

TEST(ParseRequestHead, ReadsMethodPathHeadersAndKeepAlive) {
  std::string error;
  // One head covers several rules: the query is dropped, %20 becomes a space, "range" is found as
  // "Range", and the blanks around its value are trimmed.
  auto request = ParseRequestHead("GET /packs/a%20b.zip?x=1 HTTP/1.1\r\nHost: h\r\nrange:  bytes=5- \r\n\r\n", &error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(request->method, "GET");
  EXPECT_EQ(request->path, "/packs/a b.zip");
  EXPECT_EQ(request->Header("Range"), "bytes=5-");
  EXPECT_TRUE(request->keepAlive);

  struct Case {
    const char* head;
    bool keepAlive;
  };
  const Case connections[] = {
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
      {"GET / HTTP/1.0\r\n\r\n", false},
      {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
  };
  for (const Case& c : connections) {
    auto parsed = ParseRequestHead(c.head, &error);
    ASSERT_TRUE(parsed) << c.head;
    EXPECT_EQ(parsed->keepAlive, c.keepAlive) << c.head;
  }
}

TEST(ParseRequestHead, RejectsMalformedHeads) {
  const char* heads[] = {
      "",
      "GET\r\n\r\n",
      "GET / HTTP/2.0\r\n\r\n",
      "GET relative HTTP/1.1\r\n\r\n",
      "GET /a%2 HTTP/1.1\r\n\r\n",
      "GET /a%zz HTTP/1.1\r\n\r\n",
      "GET / HTTP/1.1\r\nno colon here\r\n\r\n",
      "GET / HTTP/1.1\r\n: empty name\r\n\r\n",
  };
  for (const char* head : heads) {
    std::string error;
    EXPECT_FALSE(ParseRequestHead(head, &error)) << head;
    EXPECT_NE(error, "") << head;
  }
  // 101 header lines are one more than the parser keeps. The null error pointer also covers the
  // branch that skips writing a reason.
  std::string many = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < 101; ++i) many += "X: y\r\n";
  EXPECT_FALSE(ParseRequestHead(many + "\r\n", nullptr));
}

TEST(IsSafePath, KeepsRequestsInsideTheSite) {
  // The explicit length 4 keeps the NUL and the 'b' after it; built from the bare literal, the
  // string would end at "/a" and be accepted.
  const std::pair<std::string, bool> cases[] = {
      {"/update_list.json", true},     {"/packs/a.zip", true},       {"/", false},
      {"/../etc/passwd", false},       {"/packs/../../x", false},    {"/./a", false},
      {"//etc/passwd", false},         {"/a\\..\\b", false},         {std::string("/a\0b", 4), false},
      {"relative", false},             {"/packs/", false},
  };
  for (const auto& [path, safe] : cases) EXPECT_EQ(IsSafePath(path), safe) << path;
}

}  // namespace
}  // namespace update_server
