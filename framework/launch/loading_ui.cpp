/*
 * Takes the start panel from creation to script entry. Awake ties the button's click to StartGame
 * and hides the button until EndLoading shows it. StartGame latches, raises the loading panel and
 * starts a routine that sets up tweening, asks the script host to enter the game and takes the
 * panels down once the host calls back. Template references go through Required, so an unset one
 * throws where it is first needed.
 */
#include "framework/launch/loading_ui.h"

#include <memory>
#include <stdexcept>

#include "engine/core/reflection_builder.h"
#include "engine/tween/tween.h"
#include "framework/core/game_logger.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/scripthost/hot_fix_mgr.h"

namespace {

template <class T>
T& Required(const engine::Ref<T>& ref, const char* name) {
  if (T* value = ref.Get()) return *value;
  throw std::runtime_error(std::string("LoadingUI: \"") + name + "\" is not set");
}

}  // namespace

void LoadingUI::Awake() {
  if (!AwakeAsSingleton()) return;
  engine::ui::Button& start = Required(startButton, "startButton");
  engine::Ref<LoadingUI> self(this);
  // The listener holds a Ref, so a click that comes after the component is gone does nothing.
  start.onClick.AddListener([self] {
    if (LoadingUI* ui = self.Get()) ui->StartGame();
  });
  start.GetSceneObject()->SetActive(false);
  Required(versionText, "versionText").SetText(VersionMgr::instance().appVersion);
}

void LoadingUI::SetLoginTips(const std::string& text) { Required(loginTips, "loginTips").SetText(text); }

void LoadingUI::EndLoading() { Required(startButton, "startButton").GetSceneObject()->SetActive(true); }

void LoadingUI::StartGame() {
  if (m_started) return;
  m_started = true;
  Required(loadingPanel, "loadingPanel").SetActive(true);
  StartRoutine(StartGameSync());
}

engine::Routine LoadingUI::StartGameSync() {
  // The panel raised by StartGame gets a frame of its own before the work below begins.
  co_await engine::NextFrame{};
  InitTweening();
  auto complete = std::make_shared<bool>(false);
  // Without this callback the wait below never ends and the loading panel stays up.
  HotFixMgr::Instance()->EnterHotGameAsync([complete] { *complete = true; });
  // The predicate borrows the flag the frame owns; the host's callback owns its own share.
  co_await engine::WaitUntil{[flag = complete.get()] { return *flag; }};
  Required(loadingPanel, "loadingPanel").SetActive(false);
  GetSceneObject()->SetActive(false);
}

void LoadingUI::InitTweening() {
  engine::TweenManager& tweens = engine::TweenManager::Global();
  tweens.SetLogFilter([](engine::LogType, const std::string& message) {
    // The search is case-sensitive: "tween error" goes to the framework log and is withheld from
    // the library's own, while "tween Error" passes through.
    if (message.find("error") == std::string::npos) return true;
    GameLogger::LogError(message);
    return false;
  });
  tweens.Init(true, true, engine::LogBehaviour::Default);
  tweens.SetTweensCapacity(200, 10);
}

const engine::TypeInfo& Reflect(engine::TypeTag<LoadingUI>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<LoadingUI>("LoadingUI")
                                            .Base<engine::Behaviour>()
                                            .Field("loginTips", &LoadingUI::loginTips)
                                            .Field("versionText", &LoadingUI::versionText)
                                            .Field("startButton", &LoadingUI::startButton)
                                            .Field("loadingPanel", &LoadingUI::loadingPanel)
                                            .Field("googleLoginButton", &LoadingUI::googleLoginButton)
                                            .Register();
  return type;
}
