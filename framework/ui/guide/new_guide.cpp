/*
 * Runs a one-button guide overlay from its first frame to its dismissal. Start dims the
 * background, instantiates the template under this object and hooks the copy's button to
 * OnGuidClick. That click stores the flag, restores the background and destroys the copy. Both
 * methods share the Refs set in Start, which read null when a piece is missing or already
 * destroyed.
 */
#include "framework/ui/guide/new_guide.h"

#include "engine/core/object_template.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/settings/settings_store.h"
#include "framework/core/game_logger.h"

void NewGuide::Start() {
  isFirstTime = 0;
  const std::string& self = GetSceneObject()->Name();
  canvasGroup = bgObject ? bgObject->GetComponent<engine::ui::CanvasGroup>() : nullptr;
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) {
    group->blocksRaycasts = true;
    if (isFirstTime == 0) group->alpha = DIMMED_ALPHA;
  } else {
    // Not fatal: the guide is still shown, only without the dimming.
    GameLogger::LogError("NewGuide: bgObject has no CanvasGroup: " + self);
  }
  if (guidePrefab == nullptr) {
    GameLogger::LogError("NewGuide: no guidePrefab: " + self);
    return;
  }
  auto copy = engine::Instantiate(guidePrefab->Template(), GetTransform());
  if (!copy) {
    GameLogger::LogError("NewGuide: the guide could not be created: " + copy.Error());
    return;
  }
  guideObject = *copy;
  guidBtn = (*copy)->GetComponentInChildren<engine::ui::Button>();
  if (engine::ui::Button* button = guidBtn.Get()) {
    // The listener holds a Ref and not the bare pointer, so a click that comes after this
    // component is destroyed finds null and does nothing.
    button->onClick.AddListener([self = engine::Ref<NewGuide>(this)] {
      if (NewGuide* guide = self.Get()) guide->OnGuidClick();
    });
  } else {
    GameLogger::LogError("NewGuide: the guide has no button: " + guidePrefab->AssetPath());
  }
}

// May be called again, or without a guide on screen: the flag is simply written again, and the
// pieces that are gone are skipped.
void NewGuide::OnGuidClick() {
  engine::Log::Info("新手引导点击完毕，回复正常");
  isFirstTime = 1;
  engine::SettingsStore& store = s_store ? *s_store : engine::SettingsStore::Shared();
  store.SetInt(FIRST_TIME_KEY, isFirstTime);
  // A failed save is only logged, so the player still gets out of the guide.
  if (const engine::SettingsResult saved = store.Save(); !saved.Ok())
    GameLogger::LogError("NewGuide: isFirstTime was not saved: " + saved.error);
  if (engine::ui::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 1;
    group->blocksRaycasts = true;
  }
  if (engine::SceneObject* guide = guideObject.Get()) engine::Destroy(guide);
}

const engine::TypeInfo& Reflect(engine::TypeTag<NewGuide>) {
  // OnGuidClick is registered so that it can also be called by name, not just by the button.
  static const engine::TypeInfo& type = engine::TypeBuilder<NewGuide>("NewGuide")
                                            .Base<engine::Behaviour>()
                                            .Field("isFirstTime", &NewGuide::isFirstTime)
                                            .Field("bgObject", &NewGuide::bgObject)
                                            .Method("OnGuidClick", &NewGuide::OnGuidClick)
                                            .Register();
  return type;
}
