#pragma once
// The five languages of the client. The value is also the string-table column, the index into
// the font list and the stored "LANGUAGE_TYPE" setting, so it never changes for a member.

#include <cstdint>

enum class LanguageType : int32_t {
  ZH_CN = 0,
  ZH_TW = 1,
  English = 2,
  Vietnamese = 3,
  Portuguese = 4,
};
