/*
 * Gives script code the language choice, translated strings, fonts, and the text and image
 * components that show them. Components and fonts cross the border as integer ids, which
 * ScriptObjects::Get resolves on each call, and strings are converted with ToUtf8 and
 * NewManagedString. Each body, including these conversions, runs inside GuardInternalCall or
 * GuardEngineCall, so errors are raised within the guard. RegisterI18NBindings ties the functions
 * to their managed names, and a function is of no use to the script until it is listed there.
 */
#include <mono/metadata/object.h>

#include "engine/script/internal_call.h"
#include "engine/ui/text.h"
#include "framework/i18n/i18n.h"
#include "framework/i18n/i18n_image.h"
#include "framework/i18n/i18n_text.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/i18n/language_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"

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
// The comparison with 0 turns Mono's byte-sized boolean into a C++ bool.
MonoString* GetSeparateResString(MonoString* key, MonoString* key2, MonoString* sp1, MonoString* sp2,
                                 MonoBoolean defaultOutput) {
  return GuardInternalCall([&] {
    return NewManagedString(I18N::instance().getSeparateResString(ToUtf8(key), ToUtf8(key2), ToUtf8(sp1), ToUtf8(sp2),
                                                                  defaultOutput != 0));
  });
}

// Fonts are cached assets that live for the process, so their ids stay valid.
int32_t GetFont(int32_t* kind) {
  return GuardEngineCall([&]() -> int32_t {
    // The local share of the font ends when the lambda returns, so the script side is left with a
    // bare pointer that only the cache keeps alive.
    std::shared_ptr<const engine::Font> font = I18N::GetFont();
    return HandToScript(const_cast<engine::Font*>(font.get()), kind);
  });
}
void SetTextFont(int32_t textId) {
  GuardEngineCall([&] { I18N::SetTextFont(ScriptObjects::Get<engine::ui::Text>(textId)); });
}

MonoString* TextGetText(int32_t id) {
  return GuardEngineCall([&] { return NewManagedString(ScriptObjects::Get<engine::ui::Text>(id)->GetText()); });
}
void TextSetText(int32_t id, MonoString* text) {
  GuardEngineCall([&] { ScriptObjects::Get<engine::ui::Text>(id)->SetText(ToUtf8(text)); });
}
int32_t TextGetFont(int32_t id, int32_t* kind) {
  return GuardEngineCall([&]() -> int32_t {
    // Bound by reference, so reading the font takes no extra share of it. A label without a font
    // passes a null pointer on to HandToScript.
    const std::shared_ptr<const engine::Font>& font = ScriptObjects::Get<engine::ui::Text>(id)->font;
    return HandToScript(const_cast<engine::Font*>(font.get()), kind);
  });
}
// Font id 0 clears the label's font. Any other id leads to a bare pointer, from which no owning
// pointer can be made directly, so the font's asset path is used to fetch the shared one.
void TextSetFont(int32_t id, int32_t fontId) {
  GuardEngineCall([&] {
    engine::ui::Text* text = ScriptObjects::Get<engine::ui::Text>(id);
    if (fontId == 0) {
      text->font = nullptr;
      return;
    }
    // The label must share ownership of the font, so it is taken from the bundle cache that
    // owns every font the script can hold.
    const engine::Font* font = ScriptObjects::Get<engine::Font>(fontId);
    std::string_view path = font->AssetPath();
    // LoadAsset is given the path relative to the asset root. If the root were "Assets/", then
    // "Assets/Fonts/a.ttf" would become "Fonts/a.ttf"; a path without the prefix is passed on
    // unchanged.
    if (path.starts_with(BundleMgr::ASSET_ROOT)) path.remove_prefix(BundleMgr::ASSET_ROOT.size());
    auto owned = std::dynamic_pointer_cast<const engine::Font>(BundleMgr::instance().LoadAsset(path));
    // Comparing addresses covers two cases: an asset that is missing or not a font, where owned is
    // null, and a different object stored under the same path. The check comes before the
    // assignment, so a refused font leaves the label as it was.
    if (owned.get() != font) throw std::invalid_argument("the font is not a bundle asset: " + font->AssetPath());
    text->font = std::move(owned);
  });
}

MonoString* I18NTextGetId(int32_t id) {
  return GuardEngineCall([&] { return NewManagedString(ScriptObjects::Get<I18NText>(id)->i18NId); });
}
// Only stores the key. Refreshing the component is a separate call, I18NTextRefresh, which the
// script makes itself.
void I18NTextSetId(int32_t id, MonoString* key) {
  GuardEngineCall([&] { ScriptObjects::Get<I18NText>(id)->i18NId = ToUtf8(key); });
}
void I18NTextRefresh(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<I18NText>(id)->Refresh(); });
}

void I18NImageRefresh(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<I18NImage>(id)->Refresh(); });
}

}  // namespace

// Each string must match the managed class and method, including the namespace: Text is in
// Ondrel.Engine.UI, while the I18N and LanguageMgr classes are named without one. The cast to
// const void* drops the signature, so the compiler cannot notice a mismatch; change the parameters
// here and in the script declaration together.
void RegisterI18NBindings() {
  RegisterInternalCall("I18NImage::RefreshNative", reinterpret_cast<const void*>(&I18NImageRefresh));
  RegisterInternalCall("I18N::NativeGetFont", reinterpret_cast<const void*>(&GetFont));
  RegisterInternalCall("I18N::NativeSetTextFont", reinterpret_cast<const void*>(&SetTextFont));
  RegisterInternalCall("Ondrel.Engine.UI.Text::GetText", reinterpret_cast<const void*>(&TextGetText));
  RegisterInternalCall("Ondrel.Engine.UI.Text::SetText", reinterpret_cast<const void*>(&TextSetText));
  RegisterInternalCall("Ondrel.Engine.UI.Text::GetFont", reinterpret_cast<const void*>(&TextGetFont));
  RegisterInternalCall("Ondrel.Engine.UI.Text::SetFont", reinterpret_cast<const void*>(&TextSetFont));
  RegisterInternalCall("I18NText::GetId", reinterpret_cast<const void*>(&I18NTextGetId));
  RegisterInternalCall("I18NText::SetId", reinterpret_cast<const void*>(&I18NTextSetId));
  RegisterInternalCall("I18NText::RefreshNative", reinterpret_cast<const void*>(&I18NTextRefresh));
  RegisterInternalCall("LanguageMgr::GetLanguage", reinterpret_cast<const void*>(&GetLanguage));
  RegisterInternalCall("LanguageMgr::NativeInit", reinterpret_cast<const void*>(&LanguageInit));
  RegisterInternalCall("LanguageMgr::NativeChangeLanguageType", reinterpret_cast<const void*>(&ChangeLanguageType));
  RegisterInternalCall("I18N::NativeInit", reinterpret_cast<const void*>(&I18NInit));
  RegisterInternalCall("I18N::NativeReload", reinterpret_cast<const void*>(&I18NReload));
  RegisterInternalCall("I18N::NativeGetString", reinterpret_cast<const void*>(&GetString));
  RegisterInternalCall("I18N::NativeGetSeparateResString", reinterpret_cast<const void*>(&GetSeparateResString));
}
