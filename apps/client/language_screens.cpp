/*
 * Makes one start panel under a temporary canvas and draws it once per language by switching the
 * shared language index, noting each picture's path and missing glyphs. Each exit after the canvas
 * is created destroys it, and the index found before the loop is put back after it.
 */
#include "apps/client/language_screens.h"

#include "engine/assets/asset.h"
#include "engine/core/object_template.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "framework/i18n/i18n_text.h"
#include "framework/i18n/i18n_types.h"
#include "framework/i18n/language_mgr.h"
#include "framework/resources/bundle_mgr.h"

namespace {

constexpr const char* START_PANEL = "GUI/StartPanel.prefab";
// The position is the index given to ChangeLanguageType, so reordering these names would mislabel
// the pictures; index 2 writes "start_english.png".
constexpr const char* LANGUAGE_FILE_NAMES[] = {"zh_cn", "zh_tw", "english", "vietnamese", "portuguese"};

}  // namespace

engine::Outcome<std::vector<LanguageScreen>> WriteLanguageScreens(const std::filesystem::path& folder) {
  engine::ui::RegisterUiTypes();
  RegisterI18NTypes();
  auto panel = std::dynamic_pointer_cast<const engine::TemplateAsset>(BundleMgr::instance().LoadAsset(START_PANEL));
  if (!panel) return engine::Fail(std::string("no start panel: ") + START_PANEL + " is not in the UI bundle");

  engine::SceneObject* canvas = engine::SceneObject::Create("LanguageScreens");
  canvas->AddComponent<engine::ui::RectTransform>();
  canvas->AddComponent<engine::ui::Canvas>();
  auto made = engine::Instantiate(panel->Template(), canvas->GetTransform());
  if (!made) {
    engine::DestroyImmediate(canvas);
    return engine::Fail("the start panel does not instantiate: " + made.Error());
  }

  const int kept = LanguageMgr::instance().languageIndex();
  std::vector<LanguageScreen> screens;
  engine::Status written;
  // Ends at the first failed write. The bound must match the length of LANGUAGE_FILE_NAMES.
  for (int language = 0; language < 5 && written; ++language) {
    LanguageMgr::instance().ChangeLanguageType(language);
    LanguageScreen screen{LANGUAGE_FILE_NAMES[language], folder / ("start_" + std::string(LANGUAGE_FILE_NAMES[language]) + ".png"), 0};
    // Summed after the switch, so the count belongs to this language: labels missing 2 and 1
    // glyphs record 3.
    for (const I18NText* label : (*made)->GetComponentsInChildren<I18NText>()) screen.missingGlyphs += label->MissingGlyphs();
    engine::render::RenderFrame();
    written = engine::render::ScreenImage().WritePng(screen.file);
    screens.push_back(std::move(screen));
  }
  // Restored ahead of the error check, so a failed write does not leave another language selected.
  LanguageMgr::instance().ChangeLanguageType(kept);
  engine::DestroyImmediate(canvas);
  if (!written) return engine::Fail("a language screen could not be written: " + written.Error());
  return screens;
}
