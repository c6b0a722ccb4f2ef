#pragma once
// I18NImage: beside an image, a sprite per language; the image shows the current language's
// sprite at its native size and keeps its sprite when the language has none. Follows every
// "LANGUAGE_TYPE_CHANGED" with one registration at a time. Main thread only.

#include <any>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "framework/i18n/language_type.h"

struct I18NImageConfig {
  LanguageType Language = LanguageType::ZH_CN;
  std::shared_ptr<const engine::ui::Sprite> Sprite;
};

class I18NImage : public engine::Behaviour {
 public:
  std::vector<I18NImageConfig> m_Configs;
  engine::Ref<engine::ui::Image> m_TargetGraphic;  // the image of this object, found at creation

  void Refresh();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnLanguageChanged(const std::any&);
  bool m_registered = false;
};

const engine::TypeInfo& Reflect(engine::TypeTag<I18NImage>);
