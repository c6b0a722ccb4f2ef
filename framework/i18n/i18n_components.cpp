/*
 * Keeps labels and images in step with the current language. Each component refreshes when it is
 * enabled, then registers one handler for the language change event and holds it until it is
 * destroyed, so a component that is disabled in between still updates. The event serves only as a
 * signal: Refresh reads the language again through I18N or LanguageMgr.
 */
#include "framework/i18n/i18n_types.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "framework/core/event_dispatcher.h"
#include "framework/i18n/i18n.h"
#include "framework/i18n/i18n_image.h"
#include "framework/i18n/i18n_text.h"
#include "framework/i18n/language_mgr.h"

void I18NText::Refresh() {
  // A label without an id keeps its text and font, although OnEnable still registers it for the
  // event.
  if (i18NId.empty()) return;
  SetText(I18N::GetStr(i18NId));
  I18N::SetTextFont(this);
}

void I18NText::OnEnable() {
  Text::OnEnable();
  Refresh();
  // OnEnable runs again each time the object is switched back on; the flag prevents a second
  // registration.
  if (m_registered) return;
  m_registered = true;
  EventDispatcher::instance().Regist(EventNameDef::LANGUAGE_TYPE_CHANGED, EventHandler::Of(this, &I18NText::OnLanguageChanged));
}

void I18NText::OnDestroy() {
  if (m_registered) {
    // The handler is built again from the same object and method as in OnEnable so that it matches
    // that registration. One left behind would call into a destroyed label.
    EventDispatcher::instance().UnRegist(EventNameDef::LANGUAGE_TYPE_CHANGED,
                                         EventHandler::Of(this, &I18NText::OnLanguageChanged));
    m_registered = false;
  }
  Text::OnDestroy();
}

void I18NText::OnLanguageChanged(const std::any&) { Refresh(); }

void I18NImage::Awake() { m_TargetGraphic = GetComponent<engine::ui::Image>(); }

void I18NImage::Refresh() {
  engine::ui::Image* image = m_TargetGraphic.Get();
  if (!image || m_Configs.empty()) return;
  LanguageType language = LanguageMgr::instance().language();
  for (const I18NImageConfig& config : m_Configs) {
    // The first pair for the language wins; a later one for the same language is not reached.
    if (config.Language != language) continue;
    image->sprite = config.Sprite;
    // The size is taken from the sprite, so this has to follow the assignment.
    image->SetNativeSize();
    return;
  }
}

void I18NImage::OnEnable() {
  Refresh();
  if (m_registered) return;
  m_registered = true;
  EventDispatcher::instance().Regist(EventNameDef::LANGUAGE_TYPE_CHANGED,
                                     EventHandler::Of(this, &I18NImage::OnLanguageChanged));
}

void I18NImage::OnDestroy() {
  // An image that was never enabled has no handler to remove.
  if (!m_registered) return;
  EventDispatcher::instance().UnRegist(EventNameDef::LANGUAGE_TYPE_CHANGED,
                                       EventHandler::Of(this, &I18NImage::OnLanguageChanged));
  m_registered = false;
}

void I18NImage::OnLanguageChanged(const std::any&) { Refresh(); }

const engine::TypeInfo& Reflect(engine::TypeTag<I18NText>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<I18NText>("I18NText")
                                            .Base<engine::ui::Text>()
                                            .Field("i18NId", &I18NText::i18NId)
                                            .Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<I18NImage>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<I18NImage>("I18NImage")
                                            .Base<engine::Behaviour>()
                                            .Register();
  return type;
}

void RegisterI18NTypes() { engine::RegisterTypes<FontTest, I18NText, I18NImage>(); }
