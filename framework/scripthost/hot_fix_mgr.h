#pragma once
// The host of the game script "HotFix_Project.dll": loads it into its own script domain,
// enters it through "HotFix_Project.GameFacade" and, once the script reports that its Init
// work is done (OnCompleteHotFix), forwards the frame and application events to the facade.
//
// A script exception in a forwarded hook propagates out of the hook as a std::runtime_error
// carrying the script's stack; the engine logs it and the next frame calls the script again.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/script/domain.h"
#include "framework/core/scene_singleton.h"

class HotFixMgr : public SceneSingleton<HotFixMgr> {
 public:
  // Where the binding assembly (managed/) is read from: this build's copy while it exists, else
  // the copy installed under the configured prefix. The host may point it elsewhere (a package
  // installed with another prefix must).
  static std::string s_bindingAssemblyPath;

  // The script reported completion of Init; gates all forwarding.
  bool _isGameStart = false;
  std::function<void()> _onHotFixInitComplete;
  // The domain of the current script generation.
  std::unique_ptr<engine::script::Domain> appdomain;
  // The assembly and symbol bytes of the current generation.
  std::vector<uint8_t> fs;
  std::vector<uint8_t> p;

  // Loads the script (with .mdb symbols when pdb is not empty). Loading again replaces the
  // previous generation with a new domain; forwarding then waits for the new script's
  // OnCompleteHotFix. A failure logs "加载热更DLL失败，请确保已经编译过热更DLL" (and the reason as a
  // warning), registers nothing and leaves the previous generation, if any, running.
  void LoadHotFixAssembly(std::span<const uint8_t> dll, std::span<const uint8_t> pdb = {});
  // Once per process: the native side of the binding assembly and the delegate signatures
  // that may cross into native code (DelegateRegistry).
  void InitializeScriptRuntime();
  // Calls the facade's "Init"; onComplete runs on each OnCompleteHotFix, also after whoever
  // supplied it has gone, so it must own what it touches (HotFixCompletion). Without a loaded
  // script it logs the load failure line again and calls nothing.
  void EnterHotGameAsync(std::function<void()> onComplete);
  // Called by the script when its Init work is done.
  void OnCompleteHotFix();

  // The per-frame work of the Update hook: steps the script's routines while any are
  // pending, then forwards "Update" once the game has started.
  void ForwardFrame();
  // Called by the binding assembly when its first routine starts or its last one ends.
  void SetScriptRoutinesPending(bool pending) { m_routinesPending = pending; }

  bool HasScript() const { return m_loaded; }
  // Loaded generations so far (0 before the first success).
  int Generation() const { return m_generation; }

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  // The facade methods, looked up once per generation; an absent one is empty and skipped.
  struct Facade {
    engine::script::ScriptMethod init, update, lateUpdate, fixedUpdate, focus, pause, quit, destroy;
    engine::script::ScriptMethod stepRoutines;
  };

  // Logs once per load the delegate signatures the script passes to the binding assembly
  // that no registration covers.
  void ReportUncoveredDelegates();
  void Forward(const engine::script::ScriptMethod& method, std::span<const engine::script::Value> args = {});
  [[nodiscard]] engine::Status LoadGeneration(std::span<const uint8_t> dll, std::span<const uint8_t> pdb);

  Facade m_facade;
  bool m_loaded = false;
  bool m_routinesPending = false;
  // appdomain already holds (or failed to hold) assemblies.
  bool m_domainUsed = false;
  // This instance installed the script event sink (a duplicate never does).
  bool m_forwardsScriptEvents = false;
  int m_generation = 0;
};
