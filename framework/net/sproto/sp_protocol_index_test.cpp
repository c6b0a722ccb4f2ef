#include "framework/net/sproto/sp_protocol_index.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Names of every length around the 8-byte words the hash and the compare take, and tags
// sparse enough to share slots.
TEST(SpProtocolIndex, FindsEveryProtocolByNameAndTagAndNothingElse) {
  std::string schema;
  std::vector<std::pair<std::string, int>> protocols;
  for (int i = 0; i < 40; ++i) {
    std::string name = std::string(static_cast<size_t>(1 + i % 20), static_cast<char>('a' + i % 26)) + std::to_string(i);
    int tag = i * 1000 + (i % 3);
    protocols.emplace_back(name, tag);
    schema += name + " " + std::to_string(tag) + " {}\n";
  }
  SpImportResult imported = SpTypeManager::Import(schema);
  ASSERT_TRUE(imported) << imported.error;
  SpProtocolIndex index(*imported.manager);
  for (const auto& [name, tag] : protocols) {
    SCOPED_TRACE(name);
    const SpProtocol* byName = index.Find(name);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->Name, name);
    EXPECT_EQ(index.FindByTag(tag), byName);
    // Same length, one byte changed at each end; a prefix; one byte more.
    std::string first = name, last = name;
    first.front() = '#';
    last.back() = '#';
    EXPECT_EQ(index.Find(first), nullptr);
    EXPECT_EQ(index.Find(last), nullptr);
    EXPECT_EQ(index.Find(std::string_view(name).substr(0, name.size() - 1)), nullptr);
    EXPECT_EQ(index.Find(name + "x"), nullptr);
    EXPECT_EQ(index.FindByTag(tag + 7), nullptr);
  }
  EXPECT_EQ(index.Find(""), nullptr);
  EXPECT_EQ(index.FindByTag(-1), nullptr);

  SpProtocolIndex empty;
  EXPECT_EQ(empty.Find(protocols[0].first), nullptr);
  EXPECT_EQ(empty.FindByTag(0), nullptr);
}

}  // namespace
