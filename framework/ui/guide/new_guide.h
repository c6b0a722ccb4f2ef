#pragma once
// NewGuide: a first-time guide overlay. On its first frame it dims the background (its canvas
// group at alpha 0.38), puts a copy of the guide template under itself and listens to the
// copy's first button; that click dismisses the guide and stores "isFirstTime" = 1 in the
// settings store, committed at once. The start shows the guide every time: what a stored 1
// should mean is the game's call. Missing pieces are logged by name. Main thread only.

#include <memory>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/selectable.h"

class NewGuide : public engine::Behaviour {
 public:
  static constexpr const char* FIRST_TIME_KEY = "isFirstTime";
  static constexpr float DIMMED_ALPHA = 0.38f;

  int isFirstTime = 0;
  std::shared_ptr<const engine::TemplateAsset> guidePrefab;
  engine::Ref<engine::SceneObject> bgObject;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::SceneObject> guideObject;
  engine::Ref<engine::ui::Button> guidBtn;

  // Where the flag is stored; null means the shared settings store.
  static inline engine::SettingsStore* s_store = nullptr;

  // Dismisses the guide: restores the background and destroys the guide's copy.
  void OnGuidClick();

 protected:
  void Start() override;
};

const engine::TypeInfo& Reflect(engine::TypeTag<NewGuide>);
