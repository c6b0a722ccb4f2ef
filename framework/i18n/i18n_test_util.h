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

class Environment : public restest::SettingsEnvironment {
 public:
  Environment() : SettingsEnvironment("i18n") {}
  void SetUp() override {
    SettingsEnvironment::SetUp();
    RegisterI18NTypes();
    Root() = SettingsEnvironment::Root();
  }
  static std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
  }
};

inline const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace i18ntest
