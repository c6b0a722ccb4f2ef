#pragma once
// One row of the string table: a key and its text in each language ("" when the row lacks it).

#include <string>
#include <string_view>

#include "framework/i18n/language_type.h"

struct I18NCfgItem {
  std::string id;
  std::string zhCn;
  std::string zhTw;
  std::string english;
  std::string Vietnamese;
  std::string Portuguese;

  // The column of `language`; any value outside the five columns reads English.
  const std::string& Text(LanguageType language) const {
    switch (language) {
      case LanguageType::ZH_CN: return zhCn;
      case LanguageType::ZH_TW: return zhTw;
      case LanguageType::Vietnamese: return Vietnamese;
      case LanguageType::Portuguese: return Portuguese;
      default: return english;
    }
  }
};
