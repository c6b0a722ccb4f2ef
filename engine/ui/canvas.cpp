/*
 * Keeps a root canvas's rect fitted to the screen or to its camera's view, and answers which
 * canvas an object belongs to. Enabled canvases sit in one shared list that OnEnable and OnDisable
 * maintain and ForceUpdateCanvases walks. The scale factor, set by hand or taken from an enabled
 * CanvasScaler, flows through UpdateRootRect into the rect's size and local scale. Whether a
 * canvas counts as root is worked out from its enabled ancestors on each call, so it changes as
 * they are switched on and off.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/input/screen.h"
#include "engine/log/log.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/layout.h"

namespace engine::ui {

namespace {
// Built on first use, so it does not depend on the order of static initialisation. The pointers do
// not own their canvases; OnDisable has to take them out.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> s_canvases;
  return s_canvases;
}
}  // namespace

void Canvas::SetScaleFactor(float value) {
  if (!std::isfinite(value) || value <= 0) {
    Log::Error("Canvas scale factor must be finite and positive, got " + std::to_string(value),
               GetSceneObject()->Path());
    return;
  }
  // On a root with an enabled CanvasScaler, UpdateRootRect replaces this value straight away.
  m_scaleFactor = value;
  UpdateRootRect();
}

RectTransform* Canvas::GetRectTransform() const { return dynamic_cast<RectTransform*>(GetTransform()); }

// The search starts at the parent, so the canvas does not find itself. Disabled canvases above are
// skipped, which makes a canvas below only disabled ones a root.
bool Canvas::IsRootCanvas() const {
  const Transform* parent = GetTransform()->Parent();
  return parent == nullptr || FindCanvas(parent->GetSceneObject()) == nullptr;
}

Canvas* Canvas::RootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // Walks to the very top instead of stopping at the first match, so the outermost enabled canvas
  // wins.
  for (Transform* t = GetTransform()->Parent(); t; t = t->Parent())
    if (Canvas* c = t->GetSceneObject()->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) root = c;
  return root;
}

int Canvas::EffectiveSortingOrder() const {
  if (IsRootCanvas() || overrideSorting) return sortingOrder;
  return RootCanvas()->sortingOrder;
}

render::Camera* Canvas::EventCamera() const {
  const Canvas* root = RootCanvas();
  return root->renderMode == RenderMode::ScreenSpaceCamera ? root->worldCamera.Get() : nullptr;
}

void Canvas::UpdateRootRect() {
  RectTransform* rect = GetRectTransform();
  if (rect == nullptr || !IsRootCanvas()) return;
  const render::Camera* camera = EventCamera();
  const Vector2 screen = camera ? Vector2{static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight())}
                                : Vector2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  // Overlay: world units are screen pixels, the rect centred on the screen. Camera: the rect
  // fills the camera's view `planeDistance` in front of it.
  if (const CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler && scaler->IsActiveAndEnabled())
    m_scaleFactor = scaler->ScaleFor(screen);
  rect->SetPivot({0.5f, 0.5f});
  // A 1920 x 1080 screen at scale factor 2 gives a rect of 960 x 540 units; the local scale set
  // below multiplies it back to full size.
  rect->SetSizeDelta(screen / m_scaleFactor);
  Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  float worldPerPixel = 1;
  if (camera) {
    centre = camera->GetTransform()->Position() + Vector3{0, 0, planeDistance};
    // An orthographic view is twice orthographicSize tall in world units: size 5 on 1000 pixels
    // gives 0.01 units per pixel. A size of zero or less falls back to 1, which avoids a zero or
    // negative scale.
    worldPerPixel = camera->orthographicSize > 0 ? 2 * camera->orthographicSize / screen.y : 1;
  }
  if (rect->Position() != centre) rect->SetPosition(centre);
  const float s = m_scaleFactor * worldPerPixel;
  const Vector3 scale{s, s, s};
  if (rect->LocalScale() != scale) rect->SetLocalScale(scale);
  if (!(rect->LocalRotation() == Quaternion::Identity())) rect->SetLocalRotation(Quaternion::Identity());
}

void Canvas::Awake() {
  // A canvas needs a rect to drive; a plain transform is swapped for one (pose and children kept).
  if (GetRectTransform() == nullptr) GetSceneObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  Registry().push_back(this);
  render::RegisterDrawSource(this);
  UpdateRootRect();
}

void Canvas::OnDisable() {
  std::erase(Registry(), this);
  render::UnregisterDrawSource(this);
}

const std::vector<Canvas*>& Canvas::AllCanvases() { return Registry(); }

void Canvas::ForceUpdateCanvases() {
  // Copied: a layout controller may enable or disable canvases.
  const std::vector<Canvas*> canvases = Registry();
  // Held as Refs because laying out one root may destroy a later one, which then comes back as
  // null in the loop. Roots disabled meanwhile are skipped too.
  std::vector<Ref<Canvas>> roots;
  for (Canvas* c : canvases)
    if (c->IsRootCanvas()) roots.emplace_back(c);
  for (const Ref<Canvas>& ref : roots) {
    Canvas* canvas = ref.Get();
    if (canvas == nullptr || !canvas->IsActiveAndEnabled()) continue;
    canvas->UpdateRootRect();
    if (RectTransform* rect = canvas->GetRectTransform()) LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  }
}

// The object itself is checked first, and a null object simply gives null.
Canvas* FindCanvas(const SceneObject* object) {
  for (const SceneObject* o = object; o; o = o->GetTransform()->Parent() ? o->GetTransform()->Parent()->GetSceneObject() : nullptr)
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return c;
  return nullptr;
}

const TypeInfo& Reflect(TypeTag<RenderMode>) {
  static const TypeInfo& type = EnumBuilder<RenderMode>("engine.ui.RenderMode")
                                    .Entry("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
                                    .Entry("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<Canvas>) {
  // The static local registers the type once, on the first call. Plain fields are bound directly,
  // while scaleFactor goes through SetScaleFactor so that values set by reflection get the same
  // check and update the rect.
  static const TypeInfo& type = TypeBuilder<Canvas>("engine.ui.Canvas")
                                    .Base<Behaviour>()
                                    .Field("renderMode", &Canvas::renderMode)
                                    .Field("worldCamera", &Canvas::worldCamera)
                                    .Field("planeDistance", &Canvas::planeDistance)
                                    .Field("sortingOrder", &Canvas::sortingOrder)
                                    .Field("overrideSorting", &Canvas::overrideSorting)
                                    .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
                                    .Property("scaleFactor", &Canvas::ScaleFactor, &Canvas::SetScaleFactor)
                                    .Method("ForceUpdateCanvases", [](Canvas&) { Canvas::ForceUpdateCanvases(); })
                                    .Register();
  return type;
}

}  // namespace engine::ui
