// The version manager called from the sample script on the real runtime: the script and the
// framework share one instance and one cache file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/resources.h"
#include "engine/platform/data_paths.h"
#include "framework/hotupdate/version_mgr.h"
#include "tests/script_host_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(ScriptHostTest, TheScriptSharesTheVersionManager) {
  // The process id keeps test processes that run at the same time apart, and remove_all clears
  // leftovers of an earlier run with the same id.
  const fs::path root = fs::temp_directory_path() / ("script_version_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "builtin");
  std::ofstream(root / "builtin" / "version.json") << R"({"app_version":"1.0.0.0","res_version":"1.0.0.3"})";
  // Both folder settings come before Init(), so the manager starts on this temporary tree and not
  // on the folders that were current before.
  engine::DataPaths::SetCurrent({root / "data", root / "packaged", root / "builtin"});
  engine::Resources::SetFolder(root / "builtin");
  VersionMgr::instance().Init();
  LoadSample();

  auto described = CallScript("HotFix_Project.VersionProbe", "Describe");
  ASSERT_TRUE(described.Ok()) << described.Error()->Text();
  // The first two fields are the versions written to version.json above, as the script sees them.
  EXPECT_EQ(std::get<std::string>(described.GetValue()), "1.0.0.0 1.0.0.3 1 -1 11200 refused");

  ASSERT_TRUE(CallScript("HotFix_Project.VersionProbe", "Record", {std::string("1.0.0.4")}).Ok());
  // The script made this change, so finding it in the C++ instance shows that the two are one
  // object; the file read below shows that it also reached the disk.
  EXPECT_EQ(VersionMgr::instance().resVersion, "1.0.0.4");
  std::ifstream cache(root / "data" / "update" / "version.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cache), {}), "1.0.0.4");
  fs::remove_all(root);
}

}  // namespace
