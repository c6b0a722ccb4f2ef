/*
 * Extracts small packs into an update folder and checks what a launch makes of an install that
 * stopped halfway. A test drops the PackInstall object at a chosen point to stand for the process
 * dying, and VersionMgr::Init then plays the next launch. Dropped before Commit, the staged files
 * must vanish; dropped after it, the install must be completed. The remaining tests cover a file
 * held open during its replacement and the names a pack may not use.
 */
#include "framework/hotupdate/pack_install.h"

#include <gtest/gtest.h>

#include "framework/hotupdate/hot_update_test_util.h"
#include "framework/hotupdate/version_mgr.h"

namespace hotupdate_test {
namespace {

class PackInstallTest : public HotUpdateFolders {
 public:
  fs::path WritePack(const std::vector<std::pair<std::string, std::string>>& entries) {
    fs::path path = Writable() / "pack";
    WriteText(path, MakePack(entries));
    return path;
  }
  std::optional<PackInstall> ExtractAll(const fs::path& pack) {
    auto install = PackInstall::Open(pack, UpdateFolder());
    EXPECT_TRUE(install.Ok()) << install.Error();
    for (size_t i = 0; i < install->EntryCount(); ++i) EXPECT_TRUE(install->ExtractEntry(i).Ok());
    return std::move(*install);
  }
};

TEST_F(PackInstallTest, StagedFilesWithoutAJournalAreDiscardedAtLaunch) {
  WriteText(UpdateFolder() / "a.bundle", "old");
  WriteText(UpdateFolder() / "version.txt", "1.0.0.1");
  // Has to equal the built-in app version, or Init would clear the whole folder and "old" would be
  // gone for another reason.
  WriteText(UpdateFolder() / "app_version.txt", "1.0.0.0");
  std::optional<PackInstall> install = ExtractAll(WritePack({{"a.bundle", "new"}, {"b/c.bundle", "new c"}}));
  install.reset();  // the process dies before Commit

  VersionMgr versions;
  versions.Init();
  EXPECT_EQ(versions.resVersion, "1.0.0.1");
  EXPECT_EQ(ReadText(UpdateFolder() / "a.bundle"), "old");
  EXPECT_FALSE(fs::exists(UpdateFolder() / "b"));
  EXPECT_FALSE(fs::exists(UpdateFolder() / ".staging"));
}

TEST_F(PackInstallTest, ACommittedInstallIsFinishedAtLaunch) {
  WriteText(UpdateFolder() / "a.bundle", "old");
  fs::path pack = WritePack({{"a.bundle", "new"}, {"b/c.bundle", "new c"}});
  std::optional<PackInstall> install = ExtractAll(pack);
  ASSERT_TRUE(install->Commit("1.0.0.2", "1.0.0.0").Ok());
  install.reset();  // the process dies before the version is recorded

  VersionMgr versions;
  versions.Init();
  EXPECT_EQ(versions.resVersion, "1.0.0.2");
  // Init itself only reads the cache, so this text must come from the recovery step it runs first.
  EXPECT_EQ(ReadText(UpdateFolder() / "version.txt"), "1.0.0.2");
  EXPECT_EQ(ReadText(UpdateFolder() / "a.bundle"), "new");
  EXPECT_EQ(ReadText(UpdateFolder() / "b" / "c.bundle"), "new c");
  EXPECT_FALSE(fs::exists(pack));
  EXPECT_FALSE(fs::exists(UpdateFolder() / ".install.json"));
  EXPECT_TRUE(trace.Has("log: finished the interrupted install of resources 1.0.0.2"));
}

TEST_F(PackInstallTest, AnOpenFileKeepsItsOldBytesWhenReplaced) {
  WriteText(UpdateFolder() / "a.bundle", "old bytes");
  // Opened before the install but read only after Finish: overwriting the file in place would show
  // the new bytes here, while a rename leaves the old inode to the open handle.
  std::ifstream open(UpdateFolder() / "a.bundle", std::ios::binary);
  std::optional<PackInstall> install = ExtractAll(WritePack({{"a.bundle", "new bytes"}}));
  ASSERT_TRUE(install->Commit("1.0.0.2", "1.0.0.0").Ok());
  install->Finish();
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(open), {}), "old bytes");
  EXPECT_EQ(ReadText(UpdateFolder() / "a.bundle"), "new bytes");
}

TEST(PackInstallNames, ReservedNamesAreCaseInsensitive) {
  for (const char* name : {"version.txt", "VERSION.TXT", "app_version.txt", ".staging/x", ".install.json"}) {
    EXPECT_TRUE(PackInstall::IsReservedName(name)) << name;
  }
  // A name is reserved only at the root of the pack and as a whole: the same name in a subfolder
  // or with a suffix is ordinary content.
  for (const char* name : {"sub/version.txt", "version.txt.bak", "a.bundle"}) {
    EXPECT_FALSE(PackInstall::IsReservedName(name)) << name;
  }
}

}  // namespace
}  // namespace hotupdate_test
