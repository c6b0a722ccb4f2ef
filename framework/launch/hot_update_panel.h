#pragma once
// HotUpdatePanel: the screen shown while the client updates itself. It owns the update
// planner, steps it once per frame, turns its callbacks into the status line, the progress
// bar and two dialogs, and once the resources are current fetches the game script assembly,
// checks its signature (server builds) and hands it to the script host. The launcher's
// continuation runs once, after a successful load; a failed fetch, check or load shows the
// error dialog and its retry button fetches again. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/hotupdate/hot_updater.h"
#include "framework/resources/prefab_binder.h"

// Where the script assembly comes from, by debug mode and developer flag.
struct HotFixAssemblySource {
  bool packaged = false;  // read from the packaged data folder; otherwise fetched and verified
  std::string location;   // a file path or a URL
};
// baseUrl empty: AppConst's test or production base, by debug mode.
HotFixAssemblySource ChooseHotFixAssemblySource(bool debugMode, bool isNoDeveloper, const std::string& baseUrl = "");

// "0.01" → "1.00%": value × 100 with two decimals and '.', whatever the locale.
std::string FormatPercent(float value);
// The error dialog's text for a request result code.
const char* ErrorTipsText(int code);

class HotUpdatePanel : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Text> m_versionText;
  engine::Ref<engine::ui::Slider> m_progressSlider;
  engine::Ref<engine::ui::Text> m_progressText;
  engine::Ref<engine::ui::Text> m_tipsText;
  engine::Ref<engine::SceneObject> m_appUpdateDlg;
  engine::Ref<engine::ui::Button> m_nextBtn;
  engine::Ref<engine::ui::Button> m_fullAppUpdateBtn;
  engine::Ref<engine::SceneObject> m_errorTipsDlg;
  engine::Ref<engine::ui::Text> m_errorText;
  engine::Ref<engine::ui::Button> m_retryBtn;
  std::unique_ptr<HotUpdater> m_hotUpdater;
  std::function<void()> m_cb;

  // The planner's surroundings (transport, base URL, developer flag, key); set before Show.
  HotUpdateSettings settings;
  // Hands the assembly to the script host; true when it loaded. Null: HotFixMgr's.
  std::function<bool(std::span<const uint8_t>)> loadAssembly;

  // Keeps cb, binds the controls from the PrefabBinder on this object and starts the update.
  // Throws std::runtime_error when the object has no PrefabBinder.
  void Show(std::function<void()> cb);
  // A control absent from the binder stays null; using it later throws, naming the control.
  void SetUi(PrefabBinder& binder);
  void StartUpdate();

  void ShowForceAppUpdateDlg();
  void ShowUnForceAppUpdateDlg();
  void ShowErrorTips(int code);
  void UpdateTipsText(const std::string& text);
  void UpdateProgress(float value);
  void NothingUpdate();
  void OnAllDownloadDone();
  void OnNextBtnClick();
  void OnFullAppUpdateBtnClick();
  void OnRetryBtnClick();
  // Resources are done: starts the assembly routine. Only the first call counts.
  void Finish();
  engine::Routine ChackHotUpdateDll(bool hasUpdate);

  bool Finished() const { return m_finishing; }

 protected:
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  // The assembly's bytes, or nullopt after logging why there are none.
  std::optional<std::vector<uint8_t>> FetchAssembly(const HotFixAssemblySource& source);
  bool LoadAssembly(std::span<const uint8_t> bytes);

  bool m_finishing = false;       // Finish ran: planner callbacks no longer start it
  bool m_assemblyFailed = false;  // the error dialog's retry fetches the assembly again
  bool m_done = false;            // m_cb ran
};

const engine::TypeInfo& Reflect(engine::TypeTag<HotUpdatePanel>);
