#pragma once
// The launcher the first scene carries: its creation hook runs the launch sequence (logging,
// versions, frame and screen settings, the config bundle, the timer service, the script host
// and the UI root on its own object, the test tools in debug mode only), then runs the hot
// update behind its panel. When the panel reports the resources current and the script
// loaded, it finishes the framework and shows the start panel. Main thread only.

#include "framework/core/game_config.h"
#include "framework/core/scene_singleton.h"
#include "framework/hotupdate/hot_updater.h"

class GameLanch : public SceneSingleton<GameLanch> {
 public:
  GameConfig Config;

  // The update's surroundings (transport, signing key, URL handler) that the host program
  // sets before the first scene loads; the launcher adds the developer flag from Config.
  static inline HotUpdateSettings s_updateSettings;

  bool isRelease() const { return Config.isRelease; }
  bool isNoDeveloper() const { return Config.isNoDeveloper; }
  bool winUseAB() const { return Config.winUseAB; }

  // An error raised by a step (a malformed version resource, a scene without "TestCanvas")
  // propagates and ends the launch at that step.
  void InitBeforeHotUpdate();
  void InitAfterHotUpdate();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The panel's continuation: runs once, after the script assembly loaded.
  void OnHotUpdateDone();
};

const engine::TypeInfo& Reflect(engine::TypeTag<GameLanch>);
