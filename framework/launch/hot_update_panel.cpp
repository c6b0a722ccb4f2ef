/*
 * Drives the resource update and then the script load behind one progress panel. Show stores the
 * continuation, binds the controls and starts a HotUpdater whose callbacks move the controls.
 * Either of its two successful endings leads to Finish, which starts a coroutine that fetches the
 * assembly, loads it, runs the continuation and hides the panel. A failure in either stage opens
 * the same error dialog, and m_assemblyFailed tells the retry button which stage to repeat.
 */
#include "framework/launch/hot_update_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/reflection_builder.h"
#include "engine/log/log.h"
#include "engine/platform/data_paths.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/hotupdate/update_signature.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/scripthost/hot_fix_mgr.h"

namespace {

constexpr const char* kAssemblyName = "HotFix_Project.dll";
constexpr const char* kLoadFailed = "加载热更DLL失败，请确保已经编译过热更DLL";
// Given to each of the two requests, the assembly and its signature, not to the pair.
constexpr int kAssemblyTimeoutMs = 30000;

// An unbound control is a broken template: say which one instead of crashing.
template <class T>
T& Control(const engine::Ref<T>& ref, const char* name) {
  if (T* control = ref.Get()) return *control;
  throw std::runtime_error(std::string("HotUpdatePanel: control \"") + name + "\" is not bound");
}

std::string Fill(std::string text, const std::string& first, const std::string& second) {
  text.replace(text.find("{0}"), 3, first);
  text.replace(text.find("{1}"), 3, second);
  return text;
}

}  // namespace

HotFixAssemblySource ChooseHotFixAssemblySource(bool debugMode, bool isNoDeveloper, const std::string& baseUrl) {
  if (!isNoDeveloper) {
    return {true, (engine::DataPaths::Current().packaged / "HotFix" / kAssemblyName).string()};
  }
  // A base URL from the settings wins over both built-in ones, and debug mode matters only without
  // it. The file name is appended directly, so the base has to end with a slash.
  std::string base = !baseUrl.empty() ? baseUrl : debugMode ? AppConst::testWebUrl : AppConst::WebUrl;
  return {false, base + kAssemblyName};
}

std::string FormatPercent(float value) {
  // snprintf follows LC_NUMERIC; build the digits by hand so a ',' locale cannot leak in.
  long long hundredths = std::llround(static_cast<double>(value) * 10000.0);
  // The sign is kept apart because -50 / 100 is 0 and would lose it: -0.005 becomes -50 hundredths
  // and prints as "-0.50%". A value of 0.1234 becomes 1234 and prints as "12.34%".
  bool negative = hundredths < 0;
  if (negative) hundredths = -hundredths;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%lld", negative ? "-" : "", hundredths / 100);
  int fraction = static_cast<int>(hundredths % 100);
  return std::string(buffer) + "." + static_cast<char>('0' + fraction / 10) + static_cast<char>('0' + fraction % 10) + "%";
}

const char* ErrorTipsText(int code) {
  switch (code) {
    case kConnectionError: return "Failed to connect to update server, please try again!";
    case kDataProcessingError: return "Download exception, please check the network and try again!";
    default: return "Request to update server failed, please try again!";
  }
}

// Call it once per panel: SetUi adds listeners without removing earlier ones, and m_finishing is
// not reset. A missing binder throws to the caller, which during launch is the launcher's creation
// hook.
void HotUpdatePanel::Show(std::function<void()> cb) {
  m_cb = std::move(cb);
  PrefabBinder* binder = GetSceneObject()->GetComponent<PrefabBinder>();
  if (binder == nullptr) {
    throw std::runtime_error("HotUpdatePanel: \"" + GetSceneObject()->Name() + "\" has no PrefabBinder");
  }
  SetUi(*binder);
  StartUpdate();
}

void HotUpdatePanel::SetUi(PrefabBinder& binder) {
  m_versionText = binder.GetObj<engine::ui::Text>("versionText");
  m_progressSlider = binder.GetObj<engine::ui::Slider>("progressSlider");
  m_progressText = binder.GetObj<engine::ui::Text>("progressText");
  m_tipsText = binder.GetObj<engine::ui::Text>("tipsText");
  m_appUpdateDlg = binder.GetObj<engine::SceneObject>("appUpdateDlg");
  m_nextBtn = binder.GetObj<engine::ui::Button>("nextBtn");
  m_fullAppUpdateBtn = binder.GetObj<engine::ui::Button>("updateBtn");
  m_errorTipsDlg = binder.GetObj<engine::SceneObject>("errorTipsDlg");
  m_errorText = binder.GetObj<engine::ui::Text>("errorText");
  m_retryBtn = binder.GetObj<engine::ui::Button>("retryBtn");
  // The listeners reach the panel through a Ref, so a click after it is gone does nothing.
  engine::Ref<HotUpdatePanel> self(this);
  // A button that is not bound is passed over here, whereas a control fetched through Control
  // throws when it is first used.
  auto wire = [&](const engine::Ref<engine::ui::Button>& button, void (HotUpdatePanel::*handler)()) {
    if (engine::ui::Button* b = button.Get()) {
      b->onClick.AddListener([self, handler] {
        if (HotUpdatePanel* panel = self.Get()) (panel->*handler)();
      });
    }
  };
  wire(m_nextBtn, &HotUpdatePanel::OnNextBtnClick);
  wire(m_fullAppUpdateBtn, &HotUpdatePanel::OnFullAppUpdateBtnClick);
  wire(m_retryBtn, &HotUpdatePanel::OnRetryBtnClick);
}

void HotUpdatePanel::StartUpdate() {
  VersionMgr& versions = VersionMgr::instance();
  Control(m_versionText, "versionText").SetText(Fill("app: {0} res: {1}", versions.appVersion, versions.resVersion));
  Control(m_progressSlider, "progressSlider").SetValue(0);
  Control(m_progressText, "progressText").SetText("0%");
  Control(m_tipsText, "tipsText").SetText("Please wait while requesting an update...");

  m_hotUpdater = std::make_unique<HotUpdater>(settings);
  engine::Ref<HotUpdatePanel> self(this);
  // The planner is owned by the panel, but a callback may run while the panel is destroyed.
  auto to = [self](auto member) {
    return [self, member](auto... args) {
      if (HotUpdatePanel* panel = self.Get()) (panel->*member)(args...);
    };
  };
  // The callbacks are set before Init and Start, so a report made during either call already has a
  // receiver.
  m_hotUpdater->actionForceFullAppUpdate = to(&HotUpdatePanel::ShowForceAppUpdateDlg);
  m_hotUpdater->actionWeakFullAppUpdate = to(&HotUpdatePanel::ShowUnForceAppUpdateDlg);
  m_hotUpdater->actionShowErrorTips = to(&HotUpdatePanel::ShowErrorTips);
  m_hotUpdater->actionUpdateTipsText = to(&HotUpdatePanel::UpdateTipsText);
  m_hotUpdater->actionNothongUpdate = to(&HotUpdatePanel::NothingUpdate);
  m_hotUpdater->actionUpdateProgress = to(&HotUpdatePanel::UpdateProgress);
  m_hotUpdater->actionAllDownloadDone = to(&HotUpdatePanel::OnAllDownloadDone);
  m_hotUpdater->Init();
  m_hotUpdater->Start();
}

void HotUpdatePanel::ShowForceAppUpdateDlg() {
  Control(m_appUpdateDlg, "appUpdateDlg").SetActive(true);
  // A forced update hides the button that would skip it, leaving the full update as the way on.
  Control(m_nextBtn, "nextBtn").GetSceneObject()->SetActive(false);
}

void HotUpdatePanel::ShowUnForceAppUpdateDlg() {
  Control(m_appUpdateDlg, "appUpdateDlg").SetActive(true);
  // Shown explicitly, because the forced form of the same dialog may have hidden it.
  Control(m_nextBtn, "nextBtn").GetSceneObject()->SetActive(true);
}

void HotUpdatePanel::ShowErrorTips(int code) {
  Control(m_errorTipsDlg, "errorTipsDlg").SetActive(true);
  Control(m_errorText, "errorText").SetText(ErrorTipsText(code));
}

void HotUpdatePanel::UpdateTipsText(const std::string& text) { Control(m_tipsText, "tipsText").SetText(text); }

void HotUpdatePanel::UpdateProgress(float value) {
  // The bar does not drop below 0.05, while the text keeps the real value: 0.01 puts the slider at
  // 0.05 and prints "1.00%".
  Control(m_progressSlider, "progressSlider").SetValue(std::max(value, 0.05f));
  Control(m_progressText, "progressText").SetText(FormatPercent(value));
}

void HotUpdatePanel::NothingUpdate() { Finish(); }
void HotUpdatePanel::OnAllDownloadDone() { Finish(); }

// Closes the dialog first, then lets the updater go on without the full update.
void HotUpdatePanel::OnNextBtnClick() {
  Control(m_appUpdateDlg, "appUpdateDlg").SetActive(false);
  if (m_hotUpdater) m_hotUpdater->DoNextTime();
}

void HotUpdatePanel::OnFullAppUpdateBtnClick() {
  if (m_hotUpdater) m_hotUpdater->DoFullAppUpdate();
}

void HotUpdatePanel::OnRetryBtnClick() {
  Control(m_errorTipsDlg, "errorTipsDlg").SetActive(false);
  if (m_assemblyFailed) {
    m_assemblyFailed = false;
    // Started directly, because Finish would return at once with m_finishing already set. The flag
    // is cleared first so that another failure can set it again.
    StartRoutine(ChackHotUpdateDll(false));
  } else if (m_hotUpdater) {
    m_hotUpdater->Start();
  }
}

void HotUpdatePanel::Finish() {
  // Both endings of the updater arrive here, and a restarted updater could report again; only the
  // first report starts the script stage.
  if (m_finishing) return;
  m_finishing = true;
  GameLogger::LogGreen("[HotFix]热更完成资源部分");
  StartRoutine(ChackHotUpdateDll(false));
}

engine::Routine HotUpdatePanel::ChackHotUpdateDll(bool /*hasUpdate*/) {
  // Chosen anew on each run, so a retry follows the current settings.
  HotFixAssemblySource source = ChooseHotFixAssemblySource(AppConst::DebugMode, settings.isNoDeveloper, settings.baseUrl);
  Control(m_progressSlider, "progressSlider").SetValue(0);
  Control(m_progressText, "progressText").SetText(FormatPercent(0));
  co_await engine::NextFrame{};  // let the frame show the reset before a blocking fetch
  std::optional<std::vector<uint8_t>> bytes = FetchAssembly(source);
  if (!bytes) GameLogger::LogError(kLoadFailed);
  if (bytes) {
    Control(m_progressSlider, "progressSlider").SetValue(1);
    Control(m_progressText, "progressText").SetText(FormatPercent(1));
  }
  // No value means the fetch failed and shows the connection text. An empty vector means the
  // assembly was refused; LoadAssembly returns false for it, and the processing text is shown. The
  // test order keeps a missing value from being dereferenced.
  if (!bytes || !LoadAssembly(*bytes)) {
    m_assemblyFailed = true;
    ShowErrorTips(bytes ? kDataProcessingError : kConnectionError);
    co_return;
  }
  if (!m_done) {
    // Set before the call, so the continuation runs at most once even if it leads back here.
    m_done = true;
    if (m_cb) m_cb();
  }
  GetSceneObject()->SetActive(false);
  GameLogger::LogGreen("[HotFix]热更完成代码部分");
}

// Has three outcomes: no value when the file or the assembly cannot be read, an empty vector when
// the signature check refuses it, and otherwise its bytes.
std::optional<std::vector<uint8_t>> HotUpdatePanel::FetchAssembly(const HotFixAssemblySource& source) {
  if (source.packaged) {
    std::ifstream in(source.location, std::ios::binary);
    if (!in) {
      engine::Log::Error("cannot read " + source.location);
      return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::shared_ptr<UpdateTransport> transport = settings.transport ? settings.transport : DefaultUpdateTransport();
  FetchedText dll = transport->FetchText(source.location, kAssemblyTimeoutMs);
  if (dll.result != kRequestOk) {
    engine::Log::Error(dll.error);
    return std::nullopt;
  }
  FetchedText signature = transport->FetchText(source.location + ".sig", kAssemblyTimeoutMs);
  // A key present in the settings replaces the built-in one even when it is empty, and an empty
  // key is then refused below.
  std::string key = settings.publicKeyHex ? *settings.publicKeyHex : BuiltInUpdatePublicKey();
  // The first obstacle decides the message: a signature that did not arrive, then a missing key,
  // then the verification result. All three end as a refused assembly.
  engine::Status valid = signature.result != kRequestOk ? engine::Fail(signature.error)
                         : key.empty() ? engine::Fail("this client has no key to check " + source.location)
                                       : VerifyUpdateSignature(key, dll.body, signature.body);
  if (!valid) {
    // A refused assembly counts as a failed load, not a failed fetch.
    GameLogger::LogWarning(source.location + ": " + valid.Error());
    GameLogger::LogError(kLoadFailed);
    return std::vector<uint8_t>{};
  }
  return std::vector<uint8_t>(dll.body.begin(), dll.body.end());
}

bool HotUpdatePanel::LoadAssembly(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return false;
  // When set, this function replaces the script host entirely and its result is taken as it is.
  if (loadAssembly) return loadAssembly(bytes);
  HotFixMgr* host = HotFixMgr::Instance();
  // The load call's outcome is read from the generation counter: going from 0 to 1 is a success,
  // an unchanged number a failure.
  int before = host->Generation();
  host->LoadHotFixAssembly(bytes);
  return host->Generation() > before;
}

void HotUpdatePanel::Update() {
  // Frames can arrive before Show has created the updater.
  if (m_hotUpdater) m_hotUpdater->Update();
}

void HotUpdatePanel::OnApplicationQuit() {
  if (m_hotUpdater) m_hotUpdater->Dispose();
}

void HotUpdatePanel::OnDestroy() {
  // If destruction follows a quit, Dispose runs a second time on the same updater and has to allow
  // that.
  if (m_hotUpdater) m_hotUpdater->Dispose();
}

const engine::TypeInfo& Reflect(engine::TypeTag<HotUpdatePanel>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<HotUpdatePanel>("HotUpdatePanel").Base<engine::Behaviour>().Register();
  return type;
}
