#pragma once
// I18NText: a text label that shows the current language's text of `i18NId` in that
// language's font, and follows every "LANGUAGE_TYPE_CHANGED". It stays registered while
// disabled (and keeps refreshing), registers once however often it is enabled, and no handler
// outlives it. Main thread only.

#include <string>

#include "engine/core/reflection.h"
#include "engine/ui/text.h"

class I18NText : public engine::ui::Text {
 public:
  std::string i18NId;

  // The text of i18NId and the language's font; nothing when i18NId is empty.
  void Refresh();

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnLanguageChanged(const std::any&);
  bool m_registered = false;
};

const engine::TypeInfo& Reflect(engine::TypeTag<I18NText>);
