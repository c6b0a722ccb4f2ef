#pragma once
// Fixtures of the launch tests: the sample bundles placed where a shipped client has them, and
// a UI harness over per-case data folders with the UI and launch types known by name.

#include <filesystem>
#include <optional>

#include "engine/testing/ui_harness.h"
#include "engine/ui/ui_types.h"
#include "framework/hotupdate/hot_update_test_util.h"
#include "framework/launch/launch_types.h"

namespace hotupdate_test {

// Copies a bundle into "<packaged>/res/" of the current data folders.
inline void ShipBundle(const fs::path& bundle) {
  fs::path res = engine::DataPaths::Current().packaged / "res";
  fs::create_directories(res);
  fs::copy_file(bundle, res / bundle.filename(), fs::copy_options::overwrite_existing);
}

// A UI harness (its canvas is "Canvas") over per-case data folders; the harness, and every
// object of the case with it, goes before the folders do.
class LaunchUiTest : public HotUpdateFolders {
 public:
  void SetUp() override {
    ui.emplace();
    HotUpdateFolders::SetUp();
    engine::ui::RegisterUiTypes();
    RegisterLaunchTypes();
  }
  void TearDown() override {
    ui.reset();
    HotUpdateFolders::TearDown();
  }

  std::optional<engine::testing::UiHarness> ui;
};

}  // namespace hotupdate_test
