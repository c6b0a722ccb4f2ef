/*
 * Runs the launch in two halves around the hot update. Awake performs the first half, hands the
 * panel a continuation and returns; the continuation performs the second half in a later frame and
 * opens the start panel. The first half must come before the panel is looked up, because it adds
 * the UI root that holds it.
 */
#include "framework/launch/game_lanch.h"

#include <stdexcept>

#include "engine/core/application.h"
#include "engine/core/reflection_builder.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/core/log_cat.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/i18n/language_mgr.h"
#include "framework/launch/loading_ui.h"
#include "framework/launch/ui_mgr.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/sprite_manager.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/timing/timer_thread.h"

void GameLanch::Awake() {
  if (!AwakeAsSingleton()) return;
  // Set before the first half, which passes it to the test canvas; the panel later reads it to
  // choose a server.
  AppConst::DebugMode = !Config.isRelease;
  InitBeforeHotUpdate();
  HotUpdatePanel* panel = UIMgr::Instance()->hotUpdatePanel.Get();
  if (panel == nullptr) throw std::runtime_error("GameLanch: the UI root made no hot update panel");
  // The settings have to be complete before Show, which builds the updater from them.
  panel->settings = s_updateSettings;
  panel->settings.isNoDeveloper = Config.isNoDeveloper;
  engine::Ref<GameLanch> self(this);
  panel->Show([self] {
    if (GameLanch* launcher = self.Get()) launcher->OnHotUpdateDone();
  });
}

void GameLanch::InitBeforeHotUpdate() {
  GameLogger::Init();
  LogCat::Init();
  LogCat::Instance()->SetOpenLogCat(!Config.isRelease);
  VersionMgr::instance().Init();
  engine::Application::SetTargetFrameRate(AppConst::GameFrameRate);
  engine::Application::SetSleepTimeout(engine::Application::SLEEP_TIMEOUT_NEVER);
  engine::Application::SetRunInBackground(true);
  BundleMgr::instance().PreloadAssetBundles();
  TimerThread::instance().Init();
  GetSceneObject()->AddComponent<HotFixMgr>();
  // Must precede the UIMgr::Instance() call on the next line, which is used without a null check.
  GetSceneObject()->AddComponent<UIMgr>();
  UIMgr::Instance()->SetTestCanvas(AppConst::DebugMode);
  GameLogger::LogGreen("[GameLanch]初始化游戏框架前置部分完成");
}

void GameLanch::InitAfterHotUpdate() {
  BundleMgr::instance().PreloadAssetBundles();
  // On first use instance() has already run Init, so the stored language may be read twice here;
  // the second read only repeats the first.
  LanguageMgr::instance().Init();
  SpriteManager::instance().Init();
  GameLogger::LogGreen("[GameLanch]初始化游戏框架整体完成");
}

// Runs inside the panel's coroutine, which hides the panel only after this returns.
void GameLanch::OnHotUpdateDone() {
  InitAfterHotUpdate();
  UIMgr::Instance()->ShowStartPanel();
  LoadingUI::Instance()->EndLoading();
}

void GameLanch::OnDestroy() { StopAllRoutines(); }

const engine::TypeInfo& Reflect(engine::TypeTag<GameLanch>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<GameLanch>("GameLanch")
                                            .Base<engine::Behaviour>()
                                            .Field("Config", &GameLanch::Config)
                                            .Register();
  return type;
}
