#include <mono/metadata/object.h>

#include "engine/script/internal_call.h"
#include "framework/i18n/i18n.h"
#include "framework/i18n/language_mgr.h"
#include "framework/scripthost/script_bindings.h"

using engine::script::GuardInternalCall;
using engine::script::NewManagedString;
using engine::script::RegisterInternalCall;
using engine::script::ToUtf8;

namespace {

int32_t GetLanguage() {
  return GuardInternalCall([]() -> int32_t { return LanguageMgr::instance().languageIndex(); });
}
void LanguageInit() {
  GuardInternalCall([] { LanguageMgr::instance().Init(); });
}
void ChangeLanguageType(int32_t index) {
  GuardInternalCall([&] { LanguageMgr::instance().ChangeLanguageType(index); });
}

void I18NInit() {
  GuardInternalCall([] { I18N::instance().Init(); });
}
void I18NReload() {
  GuardInternalCall([] { I18N::instance().Reload(); });
}
MonoString* GetString(MonoString* key) {
  return GuardInternalCall([&] { return NewManagedString(I18N::instance().GetString(ToUtf8(key))); });
}
MonoString* GetSeparateResString(MonoString* key, MonoString* key2, MonoString* sp1, MonoString* sp2,
                                 MonoBoolean defaultOutput) {
  return GuardInternalCall([&] {
    return NewManagedString(I18N::instance().getSeparateResString(ToUtf8(key), ToUtf8(key2), ToUtf8(sp1), ToUtf8(sp2),
                                                                  defaultOutput != 0));
  });
}

}  // namespace

void RegisterI18NBindings() {
  RegisterInternalCall("LanguageMgr::GetLanguage", reinterpret_cast<const void*>(&GetLanguage));
  RegisterInternalCall("LanguageMgr::NativeInit", reinterpret_cast<const void*>(&LanguageInit));
  RegisterInternalCall("LanguageMgr::NativeChangeLanguageType", reinterpret_cast<const void*>(&ChangeLanguageType));
  RegisterInternalCall("I18N::NativeInit", reinterpret_cast<const void*>(&I18NInit));
  RegisterInternalCall("I18N::NativeReload", reinterpret_cast<const void*>(&I18NReload));
  RegisterInternalCall("I18N::NativeGetString", reinterpret_cast<const void*>(&GetString));
  RegisterInternalCall("I18N::NativeGetSeparateResString", reinterpret_cast<const void*>(&GetSeparateResString));
}
