#include "framework/core/app_const.h"

const char* const AppConst::testWebUrl = FRAMEWORK_TEST_WEB_URL;
const char* const AppConst::WebUrl = FRAMEWORK_WEB_URL;

std::string AppConst::FrameworkRoot(const std::string& applicationDataFolder) {
  return applicationDataFolder + "/" + AppName;
}
