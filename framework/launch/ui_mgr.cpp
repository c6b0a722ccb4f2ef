/*
 * Finds the scene's named roots and builds template objects beneath the canvas. Lookup serves the
 * three roots, each with its own cached Ref that is searched for again once its target has died.
 * Panels and tips share one path: Instantiate takes the template from ResMgr, makes the object and
 * parents it to what CanvasTransform returns. Awake builds the hot update panel at once, so its
 * template must be available before this component is added.
 */
#include "framework/launch/ui_mgr.h"

#include <stdexcept>

#include "engine/assets/asset.h"
#include "engine/core/object_template.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/text.h"
#include "framework/launch/destory_local.h"
#include "framework/resources/res_mgr.h"

namespace {

constexpr const char* kHotUpdatePanel = "GUI/HotUpdatePanel.prefab";
constexpr const char* kStartPanel = "GUI/LoadPanel.prefab";
constexpr const char* kTips = "GUI/Tips.prefab";

// The cached transform while it lives; otherwise the active object of that name, cached.
engine::Transform* Lookup(engine::Ref<engine::Transform>& cache, const char* name, const char* missing) {
  if (engine::Transform* live = cache.Get()) return live;
  engine::SceneObject* found = engine::SceneObject::Find(name);
  if (found == nullptr) {
    engine::Log::Error(missing);
    return nullptr;
  }
  cache = found->GetTransform();
  return cache.Get();
}

// A missing template or a failed build throws before anything is parented; the parent is handed to
// SetParent as it comes, null included.
engine::SceneObject* Instantiate(const char* uri, engine::Transform* parent) {
  auto asset = ResMgr::Instance()->GetAssetCache<engine::TemplateAsset>(uri);
  if (!asset) throw std::runtime_error(std::string("no template ") + uri);
  auto made = engine::Instantiate(asset->Template());
  if (!made) throw std::runtime_error(std::string(uri) + " does not instantiate: " + made.Error());
  (*made)->GetTransform()->SetParent(parent, false);
  return *made;
}

}  // namespace

engine::Transform* UIMgr::CanvasTransform() { return Lookup(canvasTransform, "Canvas", "错误：场景中没有Canvas"); }
engine::Transform* UIMgr::TestCanvasTransform() { return Lookup(testCanvas, "TestCanvas", "错误：场景中没有Canvas"); }
engine::Transform* UIMgr::DebugConsoleTransform() {
  return Lookup(debugConsole, kDebugConsoleName, "错误：场景中没有DebugConsole");
}

void UIMgr::Awake() {
  // A duplicate root stops here and so creates no second hot update panel.
  if (!AwakeAsSingleton()) return;
  ShowHotFixPanel();
}

engine::SceneObject* UIMgr::CreatePanel(const char* uri) { return Instantiate(uri, CanvasTransform()); }

void UIMgr::ShowHotFixPanel() {
  engine::SceneObject* panel = CreatePanel(kHotUpdatePanel);
  hotUpdatePanel = panel->GetComponent<HotUpdatePanel>();
  if (!hotUpdatePanel) throw std::runtime_error(std::string(kHotUpdatePanel) + " has no HotUpdatePanel");
}

void UIMgr::ShowStartPanel() { CreatePanel(kStartPanel); }

void UIMgr::SetTestCanvas(bool active) {
  engine::Transform* test = TestCanvasTransform();
  if (test == nullptr) throw std::runtime_error("错误：场景中没有Canvas");
  test->GetSceneObject()->SetActive(active);
  // The console is optional, but each call without one still logs an error through Lookup.
  if (engine::Transform* console = DebugConsoleTransform()) console->GetSceneObject()->SetActive(active);
}

void UIMgr::Tips(const std::string& tipsText) {
  // A canvas destroyed since it was cached is looked up again rather than parented to.
  engine::SceneObject* tip = Instantiate(kTips, CanvasTransform());
  engine::Transform* label = tip->GetTransform()->Find("TipsText");
  engine::ui::Text* text = label != nullptr ? label->GetSceneObject()->GetComponent<engine::ui::Text>() : nullptr;
  engine::Ref<DestoryLocal> destroyer(tip->GetComponent<DestoryLocal>());
  // Both parts are checked before the tween starts, and an incomplete tip is removed at once,
  // since nothing else would take it off the screen.
  if (text == nullptr || !destroyer) {
    engine::DestroyImmediate(tip);
    throw std::runtime_error(std::string(kTips) + " needs a TipsText label and a DestoryLocal");
  }
  text->SetText(tipsText);
  engine::Transform* transform = tip->GetTransform();
  // Read after parenting, so the rise starts where the tip sits on the canvas: from y 100 it ends
  // at 105.
  engine::Vector3 to = transform->Position();
  to.y += 5;
  // The callback may outlive the tip, so it goes through the Ref and does nothing once the tip is
  // gone.
  engine::DOMove(*transform, to, 1.0f, false).OnComplete([destroyer] {
    if (DestoryLocal* d = destroyer.Get()) d->DoDestory();
  });
}

const engine::TypeInfo& Reflect(engine::TypeTag<UIMgr>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<UIMgr>("UIMgr").Base<engine::Behaviour>().Register();
  return type;
}
