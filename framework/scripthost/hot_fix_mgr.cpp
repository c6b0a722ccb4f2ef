#include "framework/scripthost/hot_fix_mgr.h"

#include <filesystem>
#include <stdexcept>

#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/script/runtime.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/scripthost/food_item.h"
#include "framework/scripthost/hot_fix_mona_behavuir_adapter.h"
#include "framework/scripthost/script_event_forwarder.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_delegates.h"
#include "framework/scripthost/script_host_domain.h"
#include "framework/timing/stopwatch_utils.h"

using engine::script::CallResult;
using engine::script::Domain;
using engine::script::ScriptError;
using engine::script::Value;

namespace {

constexpr const char* FACADE = "HotFix_Project.GameFacade";

// Defined here only: a header default would compile the build tree's path into every program
// that includes it, and an installed library would disagree with its host about the value.
std::string DefaultBindingAssemblyPath() {
  std::error_code error;
  if (std::filesystem::exists(FRAMEWORK_BINDING_DLL, error)) return FRAMEWORK_BINDING_DLL;
  return FRAMEWORK_INSTALLED_BINDING_DLL;
}

}  // namespace

std::string HotFixMgr::s_bindingAssemblyPath = DefaultBindingAssemblyPath();

void HotFixMgr::Awake() {
  if (!AwakeAsSingleton()) return;
  ScriptEvents::SetSink(&ScriptEventForwarder::Shared());
  m_forwardsScriptEvents = true;
  // Templates name these by text, before any script is loaded.
  engine::RegisterTypes<FoodItem, HotFixMonaBehavuirAdapter>();
  _isGameStart = false;
  // The debugger agent can only be configured when the runtime starts, so debug mode is
  // read here rather than after the first load.
  if (auto started = engine::script::InitRuntime({.debug = AppConst::DebugMode}); !started) {
    engine::Log::Error("[HotFixMgr] " + started.Error());
    return;
  }
  auto domain = Domain::Create("HotFix_Project");
  if (!domain) {
    engine::Log::Error("[HotFixMgr] " + domain.Error());
    return;
  }
  appdomain = std::move(*domain);
}

void HotFixMgr::LoadHotFixAssembly(std::span<const uint8_t> dll, std::span<const uint8_t> pdb) {
  if (auto loaded = LoadGeneration(dll, pdb); !loaded) {
    GameLogger::LogError("加载热更DLL失败，请确保已经编译过热更DLL");
    GameLogger::LogWarning("[HotFixMgr] " + loaded.Error());
    return;
  }
  GameLogger::LogGreen("[HotFixMgr]加载热更脚本成功！");
  InitializeScriptRuntime();
  ReportUncoveredDelegates();
}

void HotFixMgr::ReportUncoveredDelegates() {
  std::vector<DelegateDescription> uncovered;
  try {
    uncovered = UncoveredScriptDelegates();
  } catch (const std::exception& e) {
    GameLogger::LogWarning(std::string("[HotFixMgr]delegate scan failed: ") + e.what());
    return;
  }
  if (uncovered.empty()) return;
  std::string text = "[HotFixMgr]delegate signatures without an adaptor:";
  for (const DelegateDescription& d : uncovered) text += " " + d.signature + " (" + d.typeName + ");";
  text.pop_back();
  GameLogger::LogWarning(text);
}

engine::Status HotFixMgr::LoadGeneration(std::span<const uint8_t> dll, std::span<const uint8_t> pdb) {
  if (dll.empty()) return engine::Fail("the script assembly has no bytes");
  if (!engine::script::RuntimeStarted()) return engine::Fail("the script runtime is not running");
  auto binding = engine::ReadWholeFile(s_bindingAssemblyPath);
  if (!binding) return engine::Fail("binding assembly: " + binding.Error());

  // Every attempt after the first gets a fresh domain: a generation never sees the statics
  // or half-loaded assemblies of another.
  std::unique_ptr<Domain> domain;
  int generation = m_generation + 1;
  if (appdomain != nullptr && !m_domainUsed) {
    domain = std::move(appdomain);
  } else {
    auto created = Domain::Create("HotFix_Project#" + std::to_string(generation));
    if (!created) return engine::Fail(created.Error());
    domain = std::move(*created);
  }
  m_domainUsed = false;
  // Image names are process-wide cache keys: unique per attempt, failed ones included.
  static int s_attempt = 0;
  const std::string suffix = "#" + std::to_string(++s_attempt);
  const auto* bindingBytes = reinterpret_cast<const uint8_t*>(binding->data());
  auto loadedBinding = domain->LoadAssembly({bindingBytes, binding->size()}, {}, "Ondrel.Framework.dll" + suffix);
  auto loadedScript = loadedBinding ? domain->LoadAssembly(dll, pdb, "HotFix_Project.dll" + suffix) : loadedBinding;
  if (!loadedScript) {
    // The old generation, if any, keeps running.
    if (appdomain == nullptr) appdomain = std::move(domain);
    m_domainUsed = true;
    return loadedScript;
  }

  Facade facade;
  if (auto type = domain->FindType(FACADE)) {
    facade.init = type->FindMethod("Init", 0);
    facade.update = type->FindMethod("Update", 0);
    facade.lateUpdate = type->FindMethod("LateUpdate", 0);
    facade.fixedUpdate = type->FindMethod("FixedUpdate", 0);
    facade.focus = type->FindMethod("OnApplicationFocus", 1);
    facade.pause = type->FindMethod("OnApplicationPause", 1);
    facade.quit = type->FindMethod("OnApplicationQuit", 0);
    facade.destroy = type->FindMethod("OnDestroy", 0);
  }
  if (auto routines = domain->FindType("Ondrel.Engine.Routines")) facade.stepRoutines = routines->FindMethod("Step", 0);

  // The facade's methods point into the new domain before the old one unloads.
  m_facade = facade;
  appdomain = std::move(domain);
  m_domainUsed = true;
  fs.assign(dll.begin(), dll.end());
  p.assign(pdb.begin(), pdb.end());
  _isGameStart = false;
  m_routinesPending = false;
  m_loaded = true;
  m_generation = generation;
  return {};
}

void HotFixMgr::InitializeScriptRuntime() {
  static bool s_registered = false;
  if (s_registered) return;
  s_registered = true;
  RegisterFrameworkBindings();
  RegisterEngineBindings();
  RegisterTweenBindings();
  RegisterDelegateBindings();
  RegisterActionBindings();
  RegisterResourceBindings();
  RegisterTweenClipBindings();
  RegisterFoodItemBindings();
  RegisterComponentBindings();
  RegisterI18NBindings();
  RegisterAudioBindings();
  RegisterVersionBindings();
  RegisterScriptDelegates();
  RegisterSpriteBindings();
  RegisterPagingBindings();
  RegisterUiLoopBindings();
  RegisterUiGuideBindings();
  RegisterUiBindingBindings();
  RegisterUiControlsBindings();
  RegisterNetBindings();
}

void HotFixMgr::EnterHotGameAsync(std::function<void()> onComplete) {
  StopwatchUtils::Instance().StartStopwatch("初始化耗时:");
  _onHotFixInitComplete = std::move(onComplete);
  if (!m_loaded) {
    // Entering without a script is the load failure seen again; nothing runs.
    GameLogger::LogError("加载热更DLL失败，请确保已经编译过热更DLL");
    return;
  }
  if (!m_facade.init) return;
  // Entering the script is a boundary: its failure is logged, not thrown at the caller.
  CallResult result = m_facade.init.InvokeStatic();
  if (!result) GameLogger::LogError("[HotFixMgr]" + result.Error()->Text());
}

void HotFixMgr::OnCompleteHotFix() {
  if (StopwatchUtils::Instance().StopwatchisRun()) StopwatchUtils::Instance().StopStopwatch();
  _isGameStart = true;
  // Called through a copy: a callback that enters the script again replaces itself while it runs.
  if (std::function<void()> onComplete = _onHotFixInitComplete) onComplete();
}

void HotFixMgr::Forward(const engine::script::ScriptMethod& method, std::span<const Value> args) {
  if (!method) return;
  CallResult result = method.InvokeStatic(args);
  if (result) return;
  const ScriptError& error = *result.Error();
  if (error.kind == ScriptError::Kind::Exception) throw std::runtime_error(error.Text());
  throw std::logic_error(error.message);
}

void HotFixMgr::Update() { ForwardFrame(); }

void HotFixMgr::ForwardFrame() {
  // Script routines run from load on: Init may finish its work in a later frame.
  if (m_routinesPending) Forward(m_facade.stepRoutines);
  if (_isGameStart) Forward(m_facade.update);
}

void HotFixMgr::LateUpdate() {
  if (_isGameStart) Forward(m_facade.lateUpdate);
}

void HotFixMgr::FixedUpdate() {
  if (_isGameStart) Forward(m_facade.fixedUpdate);
}

void HotFixMgr::OnApplicationFocus(bool hasFocus) {
  if (!_isGameStart) return;
  const Value args[] = {hasFocus};
  Forward(m_facade.focus, args);
}

void HotFixMgr::OnApplicationPause(bool paused) {
  if (!_isGameStart) return;
  const Value args[] = {paused};
  Forward(m_facade.pause, args);
}

void HotFixMgr::OnApplicationQuit() {
  if (!_isGameStart) return;
  // Nothing is forwarded after quit, even when the quit method throws.
  _isGameStart = false;
  Forward(m_facade.quit);
}

void HotFixMgr::OnDestroy() {
  if (_isGameStart) Forward(m_facade.destroy);
  if (m_forwardsScriptEvents && ScriptEvents::Sink() == &ScriptEventForwarder::Shared()) ScriptEvents::SetSink(nullptr);
}

engine::script::Domain* ScriptHostDomain() { return HotFixMgr::Instance()->appdomain.get(); }
bool ScriptHostHasScript() { return HotFixMgr::Instance()->HasScript(); }
int ScriptHostGeneration() { return HotFixMgr::Instance()->Generation(); }
