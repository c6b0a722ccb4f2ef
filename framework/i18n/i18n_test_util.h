#pragma once
// One data folder, settings store and type registration for the localisation tests of one
// process (ctest runs each test case in a process of its own).

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/platform/data_paths.h"
#include "engine/settings/settings_store.h"
#include "framework/i18n/i18n_types.h"
#include "framework/resources/resources_test_util.h"

namespace i18ntest {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    Root() = restest::FreshDir("i18n");
    engine::DataPaths::SetCurrent({Root() / "data", Root() / "packaged", Root() / "builtin"});
    (void)engine::SettingsStore::Shared();
    RegisterI18NTypes();
  }
  void TearDown() override { std::filesystem::remove_all(Root()); }
  static std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
  }
};

inline const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace i18ntest
