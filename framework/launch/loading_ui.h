#pragma once
// The start panel's controller: shows the installed app version, shows the start button once
// the launch is done (EndLoading), and on the first tap enters the game script behind the
// loading panel. Main thread only.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/scene_singleton.h"

class LoadingUI : public SceneSingleton<LoadingUI> {
 public:
  static inline std::string loginTipsStr = "Tourist pattern";

  engine::Ref<engine::ui::Text> loginTips;
  engine::Ref<engine::ui::Text> versionText;
  engine::Ref<engine::ui::Button> startButton;
  engine::Ref<engine::SceneObject> loadingPanel;
  engine::Ref<engine::ui::Button> googleLoginButton;

  void SetLoginTips(const std::string& text);
  void EndLoading();
  // Acts on the first call only: the script is entered once.
  void StartGame();
  engine::Routine StartGameSync();
  // Filters "error" messages of the tweening library into the framework log, then initialises
  // it (recycling, safe mode, 200 tweens and 10 sequences).
  static void InitTweening();

 protected:
  // Throws std::runtime_error naming a reference the template left unset.
  void Awake() override;
  void OnDestroy() override {}

 private:
  bool m_started = false;
};

const engine::TypeInfo& Reflect(engine::TypeTag<LoadingUI>);
