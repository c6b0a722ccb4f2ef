/*
 * Keeps the current language in memory and its decimal text in the cache. Init reads the text
 * back, while a change updates the member, then the cache, then raises the event, so a listener
 * that asks for the language already sees the new one.
 */
#include "framework/i18n/language_mgr.h"

#include <string>

#include "framework/core/event_dispatcher.h"
#include "framework/core/game_logger.h"
#include "framework/i18n/separated_text.h"
#include "framework/resources/cache.h"

LanguageMgr& LanguageMgr::instance() {
  static LanguageMgr* const s_instance = [] {
    auto* mgr = new LanguageMgr();  // never destroyed, like every process-wide service
    mgr->Init();
    return mgr;
  }();
  return *s_instance;
}

void LanguageMgr::Init() {
  std::string stored = Cache::Get(LANGUAGE_KEY, "0");
  std::optional<int32_t> value = i18ntext::ParseInt32(stored);
  if (!value) {
    GameLogger::LogError("LanguageMgr: stored " + std::string(LANGUAGE_KEY) + " is not a 32-bit integer: \"" + stored +
                         "\", using ZH_CN");
  }
  // There is no range check, so a stored "7" becomes a LanguageType without a named member.
  _language = static_cast<LanguageType>(value.value_or(0));
}

void LanguageMgr::ChangeLanguageType(int index) {
  _language = static_cast<LanguageType>(index);
  Cache::Set(LANGUAGE_KEY, std::to_string(index));
  EventDispatcher::instance().DispatchEvent(EventNameDef::LANGUAGE_TYPE_CHANGED);
}
