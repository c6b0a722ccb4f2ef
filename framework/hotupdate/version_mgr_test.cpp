/*
 * Checks the version arithmetic on its own and then the choice Init makes between packaged and
 * cached versions on real files. The arithmetic tests need no fixture because those functions are
 * static. The file tests create their own VersionMgr objects instead of using the shared instance,
 * so no version carries over from one test to the next.
 */
#include "framework/hotupdate/version_mgr.h"

#include <gtest/gtest.h>

#include "framework/hotupdate/hot_update_test_util.h"

namespace hotupdate_test {
namespace {

TEST(CompareVersion, OrdersNumericallyWithMissingPartsAsZero) {
  struct Case {
    const char* v1;
    const char* v2;
    int expected;
  };
  // These cover numeric order (10 after 9), missing parts, leading zeros, white space and signs
  // inside a part, and the largest 32-bit value.
  const Case cases[] = {
      {"1.0.0.10", "1.0.0.9", 1},  {"1.0.0.9", "1.0.0.10", -1}, {"1.0.0.5", "1.0.0.5", 0},
      {"1.2", "1.2.5", -1},        {"1.2.5", "1.2", 1},         {"1.0", "1.0.0.1", -1},
      {"1.0.0.0", "1.0", 0},       {"1.02", "1.2", 0},          {"1.10", "1.9", 1},
      {" 1.+2", "1.2", 0},         {"-1.0", "0.0", -1},         {"2147483647", "2147483646", 1},
      {"0.0.0.0", "0.0.0.0", 0},   {"10.0", "9.99.99", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionMgr::CompareVersion(c.v1, c.v2), c.expected) << c.v1 << " vs " << c.v2;
    // Swapping the sides must flip the sign, which catches a comparison that pads or checks only
    // one side.
    EXPECT_EQ(VersionMgr::CompareVersion(c.v2, c.v1), -c.expected) << c.v2 << " vs " << c.v1;
  }
}

TEST(CompareVersion, RaisesOnPartsThatAreNotNumbers) {
  // "1..2", "1.2." and the empty text hold an empty part, "1. " has one that is blank once
  // trimmed, and "2147483648" is one above the largest int32_t.
  const char* bad[] = {"1..2", "1.a", "", "1.2.", "2147483648", "1.0x", "1. "};
  for (const char* v : bad) {
    EXPECT_THROW(VersionMgr::CompareVersion(v, "1.0.0.1"), std::invalid_argument) << v;
    EXPECT_FALSE(VersionMgr::IsVersion(v)) << v;
  }
  // Equal texts are equal without being parsed.
  EXPECT_EQ(VersionMgr::CompareVersion("x", "x"), 0);
}

TEST(VersionCode, PadsFollowingPartsToTwoDigits) {
  EXPECT_EQ(VersionMgr::VersionCode("1.2.3"), 10203);
  EXPECT_EQ(VersionMgr::VersionCode("1.12.0"), 11200);
  EXPECT_EQ(VersionMgr::VersionCode("1.123.4"), 112304);
  EXPECT_EQ(VersionMgr::VersionCode("7"), 7);
  // The padded parts join to 10203040506.
  EXPECT_THROW(VersionMgr::VersionCode("1.2.3.4.5.6"), std::invalid_argument);  // past 32 bits
  EXPECT_THROW(VersionMgr::VersionCode("1.b"), std::invalid_argument);
}

class VersionMgrInit : public HotUpdateFolders {};

TEST_F(VersionMgrInit, ChoosesBetweenPackagedAndCachedVersions) {
  struct Case {
    const char* name;
    const char* packaged;
    std::optional<std::string> cache;      // nullopt: no cache file
    std::optional<std::string> cachedApp;  // the app version stored beside it
    const char* expected;
    bool logsError;
    bool clearsFolder;
  };
  const Case cases[] = {
      {"none", "1.0.0.3", std::nullopt, std::nullopt, "1.0.0.3", false, false},
      {"newer", "1.0.0.3", "1.0.0.5", "1.0.0.0", "1.0.0.5", false, false},
      {"equal", "1.0.0.5", "1.0.0.5", "1.0.0.0", "1.0.0.5", false, false},
      {"older", "1.0.0.7", "1.0.0.5", "1.0.0.0", "1.0.0.7", false, false},
      {"empty", "1.0.0.3", "", "1.0.0.0", "1.0.0.3", true, false},
      {"corrupt", "1.0.0.3", "1.0.x.9", "1.0.0.0", "1.0.0.3", true, false},
      {"leading BOM", "1.0.0.3", "\xEF\xBB\xBF" "1.0.0.9", "1.0.0.0", "1.0.0.9", false, false},
      {"BOM inside", "1.0.0.3", "1.0.\xEF\xBB\xBF" "0.9", "1.0.0.0", "1.0.0.3", true, false},
      {"other app", "1.0.0.3", "1.0.0.9", "0.9.0.0", "1.0.0.3", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder; without this, a case that writes no cache would find the
    // version.txt of the case before it.
    fs::remove_all(UpdateFolder());
    trace.Clear();
    SetBuiltInVersion("1.0.0.0", c.packaged);
    if (c.cache) WriteText(UpdateFolder() / "version.txt", *c.cache);
    if (c.cachedApp) WriteText(UpdateFolder() / "app_version.txt", *c.cachedApp);
    // Stands for installed resources: whether it survives Init shows if the folder was cleared.
    WriteText(UpdateFolder() / "ui.bundle", "old bundle");

    VersionMgr versions;
    versions.Init();
    EXPECT_EQ(versions.appVersion, "1.0.0.0");
    EXPECT_EQ(versions.resVersion, c.expected);
    EXPECT_TRUE(trace.Has(std::string("log: [V] appVersion: 1.0.0.0, resVersion: ") + c.expected));
    // An unusable cache must be reported exactly once, and a usable, missing or cleared one not at
    // all.
    EXPECT_EQ(trace.Only("error: ").size(), c.logsError ? 1u : 0u);
    EXPECT_EQ(fs::exists(UpdateFolder() / "ui.bundle"), !c.clearsFolder);
  }
}

TEST_F(VersionMgrInit, MissingOrMalformedBuiltInResourceRaises) {
  VersionMgr versions;
  // res_version is left out, so Init fails on the missing member; the second half removes the file
  // altogether.
  WriteText(m_root / "builtin" / "version.json", R"({"app_version":"1.0"})");
  engine::Resources::SetFolder(m_root / "builtin");
  EXPECT_THROW(versions.Init(), std::runtime_error);
  fs::remove(m_root / "builtin" / "version.json");
  engine::Resources::SetFolder(m_root / "builtin");
  EXPECT_THROW(versions.Init(), std::runtime_error);
}

TEST_F(VersionMgrInit, UpdateResVersionReplacesTheWholeCacheFile) {
  VersionMgr versions;
  versions.Init();
  // Init alone must not create the folder, so the next call also proves that UpdateResVersion
  // does.
  ASSERT_FALSE(fs::exists(UpdateFolder()));
  versions.UpdateResVersion("1.0.0.19");
  versions.UpdateResVersion("1.0.1.0");
  EXPECT_EQ(ReadText(UpdateFolder() / "version.txt"), "1.0.1.0");
  EXPECT_EQ(ReadText(UpdateFolder() / "app_version.txt"), "1.0.0.0");
  EXPECT_EQ(versions.ReadCacheResVersion(), "1.0.1.0");
  EXPECT_TRUE(trace.Has("log: 更新本地缓存版本号：1.0.1.0"));

  versions.DeleteCacheResVersion();
  EXPECT_EQ(versions.ReadCacheResVersion(), "0.0.0.0");
}

}  // namespace
}  // namespace hotupdate_test
