#include "engine/platform/short_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace engine {
namespace {

// Every length across the word-size boundaries, with a difference at every position: the
// overlapping words must between them cover each byte.
TEST(ShortText, EveryByteCountsForEqualityAndHash) {
  for (size_t length = 0; length <= 24; ++length) {
    std::string text(length, 'a');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    std::set<uint64_t> hashes{HashShortText(text)};
    EXPECT_TRUE(SameText(text, std::string(text))) << length;
    // Words stand for a text only up to 16 bytes; longer ones never match by words.
    EXPECT_EQ(WordsOf(text).SameAs(WordsOf(std::string(text))), length <= 16) << length;
    for (size_t at = 0; at < length; ++at) {
      std::string other = text;
      other[at] = '#';
      EXPECT_FALSE(SameText(text, other)) << length << " " << at;
      EXPECT_FALSE(WordsOf(text).SameAs(WordsOf(other))) << length << " " << at;
      hashes.insert(HashShortText(other));
    }
    EXPECT_EQ(hashes.size(), length + 1) << length;
    EXPECT_FALSE(SameText(text, text + "x"));
  }
  // The length is part of the hash: a leading NUL does not vanish.
  EXPECT_NE(HashShortText(std::string_view("\0a", 2)), HashShortText("a"));
}

}  // namespace
}  // namespace engine
