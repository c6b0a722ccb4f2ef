/*
 * Builds the framework's root path from the data folder and AppName.
 */
#include "framework/core/app_const.h"

std::string AppConst::FrameworkRoot(const std::string& applicationDataFolder) {
  return applicationDataFolder + "/" + AppName;
}
