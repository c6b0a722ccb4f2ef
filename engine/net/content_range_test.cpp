/*
 * Feeds a table of Content-Range header values to the parser and checks which are accepted and
 * what numbers come out. The rows cover an unknown total, reversed or out-of-bounds ranges,
 * missing parts, trailing characters and numbers at or past the 64-bit limit.
 */
#include <gtest/gtest.h>

#include "engine/net/web_stream.h"

namespace engine::net {
namespace {

TEST(ParseContentRange, AcceptsOnlyConsistentByteRanges) {
  struct Case {
    const char* value;
    bool valid;
    int64_t first, last, total;  // total -1: "*"
  };
  const Case cases[] = {
      {"bytes 0-99/100", true, 0, 99, 100},
      {"bytes 4096-8191/8192", true, 4096, 8191, 8192},
      {"bytes 5-5/*", true, 5, 5, -1},
      {"bytes 9223372036854775806-9223372036854775806/9223372036854775807", true, 9223372036854775806, 9223372036854775806, INT64_MAX},
      {"bytes 10-9/100", false, 0, 0, 0},
      {"bytes 0-100/100", false, 0, 0, 0},   // last must be inside the total
      {"bytes */100", false, 0, 0, 0},       // the 416 form carries no range
      {"bytes -5-10/100", false, 0, 0, 0},
      {"bytes 0-9/", false, 0, 0, 0},
      {"bytes 0-9", false, 0, 0, 0},
      {"items 0-9/10", false, 0, 0, 0},
      {"bytes 0-9/1x", false, 0, 0, 0},
      {"bytes 0-99999999999999999999/1", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Adds the header text to failure messages, since all rows share the same assertions.
    SCOPED_TRACE(c.value);
    auto range = ParseContentRange(c.value);
    // ASSERT leaves the test on a mismatch, so the optional is not read below when it is empty.
    // The zeros in rejected rows are fillers.
    ASSERT_EQ(range.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(range->first, c.first);
    EXPECT_EQ(range->last, c.last);
    EXPECT_EQ(range->total.value_or(-1), c.total);
  }
}

}  // namespace
}  // namespace engine::net
