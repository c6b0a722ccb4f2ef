#pragma once
// The sample start panel ("GUI/StartPanel.prefab" of the UI bundle) rendered once in each of
// the five languages and written as PNG files, so a person can check every language's texts
// and fonts at a glance. Main thread; the panel is made and destroyed here.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/outcome.h"

struct LanguageScreen {
  std::string language;  // "zh_cn", "zh_tw", "english", "vietnamese", "portuguese"
  std::filesystem::path file;
  int missingGlyphs = 0;  // code points no font of the panel's labels had
};

// One PNG per language in `folder` ("start_<language>.png"); the current language is kept.
[[nodiscard]] engine::Outcome<std::vector<LanguageScreen>> WriteLanguageScreens(const std::filesystem::path& folder);
