#pragma once
// The framework's UI root on the launcher's object: finds the scene's "Canvas", "TestCanvas"
// and debug console root by name (cached while they live), creates the framework's panels
// under the canvas from their templates, shows or hides the test tools and shows tips.
// Main thread only.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/core/scene_singleton.h"
#include "framework/launch/hot_update_panel.h"

class UIMgr : public SceneSingleton<UIMgr> {
 public:
  static constexpr const char* kDebugConsoleName = "DebugConsole";

  engine::Ref<engine::Transform> canvasTransform;
  engine::Ref<engine::Transform> testCanvas;
  engine::Ref<engine::Transform> debugConsole;
  engine::Ref<HotUpdatePanel> hotUpdatePanel;

  // Null (with "错误：场景中没有..." in the engine's error log) when the scene lacks it.
  engine::Transform* CanvasTransform();
  engine::Transform* TestCanvasTransform();
  engine::Transform* DebugConsoleTransform();

  // Throw std::runtime_error naming the uri when its template is missing or has no such
  // component.
  void ShowHotFixPanel();
  void ShowStartPanel();
  // Throws when the scene has no test canvas; a missing console is skipped.
  void SetTestCanvas(bool active);
  // A tip that drifts 5 units up over a second, then goes away.
  void Tips(const std::string& tipsText);

 protected:
  void Awake() override;

 private:
  engine::SceneObject* CreatePanel(const char* uri);
};

const engine::TypeInfo& Reflect(engine::TypeTag<UIMgr>);
