/*
 * Checks the form of the build settings, not their values, and the joined root path.
 */
#include "framework/core/app_const.h"

#include <gtest/gtest.h>

#include <string>


namespace {

TEST(AppConstTest, BuildSettingsHaveTheirDocumentedForm) {
  EXPECT_TRUE(std::string(AppConst::testWebUrl).ends_with("/"));
  EXPECT_TRUE(std::string(AppConst::WebUrl).ends_with("/"));
  EXPECT_EQ(AppConst::LuaSecretKey.size(), 22u);
  // npos means that no character falls outside this set, so '=' padding would fail too.
  EXPECT_EQ(AppConst::LuaSecretKey.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
            std::string::npos);
  EXPECT_EQ(AppConst::FrameworkRoot("/data/app"), "/data/app/Moravane");
}

}  // namespace
