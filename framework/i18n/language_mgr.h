#pragma once
// The current language, kept in the settings store under "LANGUAGE_TYPE" as decimal text.
// A change is announced on the event bus as "LANGUAGE_TYPE_CHANGED". Main thread only.

#include "framework/i18n/language_type.h"

class LanguageMgr {
 public:
  static constexpr const char* LANGUAGE_KEY = "LANGUAGE_TYPE";

  // Created on first use, which runs Init.
  static LanguageMgr& instance();

  // Reads the stored language ("0" when none). A stored text that is not a 32-bit decimal
  // integer is logged and read as ZH_CN; the stored text itself is left as it is.
  void Init();
  // Stores any value, in or out of range, and dispatches the event every time.
  void ChangeLanguageType(int index);

  LanguageType language() const { return _language; }
  int languageIndex() const { return static_cast<int>(_language); }

 private:
  LanguageMgr() = default;
  LanguageType _language = LanguageType::ZH_CN;
};
