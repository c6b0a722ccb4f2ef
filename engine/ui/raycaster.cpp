/*
 * Finds the graphics under a screen point, canvas by canvas. Raycasters enter a shared list when
 * enabled and leave it when disabled, and that list is what callers go through. A cast gathers the
 * canvas's graphics in painting order, walks them backwards and appends each one that passes every
 * test, so results come out topmost first. It does not clear the caller's list.
 */
#include "engine/ui/raycaster.h"

#include <algorithm>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_utility.h"

namespace engine::ui {

namespace {
// Built on first use, so it exists whichever raycaster is enabled first. It does not own the
// pointers.
std::vector<BaseRaycaster*>& Registry() {
  static std::vector<BaseRaycaster*> s_raycasters;
  return s_raycasters;
}

// A parent comes before its children and siblings keep their order, which is the painting order.
// An inactive object drops its whole branch.
void Collect(Transform& node, const Canvas& canvas, std::vector<Graphic*>& graphics) {
  SceneObject* object = node.GetSceneObject();
  if (!object->ActiveInHierarchy()) return;
  // The starting canvas is let through, or the walk would end at its root. A disabled nested
  // canvas does not stop it, so its graphics count as this canvas's.
  if (Canvas* nested = object->GetComponent<Canvas>(); nested && nested != &canvas && nested->IsActiveAndEnabled())
    return;
  for (Graphic* g : object->GetComponents<Graphic>())
    if (g->IsActiveAndEnabled()) graphics.push_back(g);
  for (int i = 0, n = node.ChildCount(); i < n; ++i) Collect(*node.GetChild(i), canvas, graphics);
}
}  // namespace

void BaseRaycaster::OnEnable() { Registry().push_back(this); }
// This changes the list AllRaycasters returns by reference, so a loop over that list must not
// enable or disable raycasters.
void BaseRaycaster::OnDisable() { std::erase(Registry(), this); }
const std::vector<BaseRaycaster*>& BaseRaycaster::AllRaycasters() { return Registry(); }

void GraphicRaycaster::CollectGraphics(Canvas& canvas, std::vector<Graphic*>& graphics) {
  Collect(*canvas.GetTransform(), canvas, graphics);
}

render::Camera* GraphicRaycaster::EventCamera() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas ? canvas->EventCamera() : nullptr;
}

int GraphicRaycaster::SortOrderPriority() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas ? canvas->EffectiveSortingOrder() : 0;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* canvas = GetComponent<Canvas>();
  if (canvas == nullptr || !canvas->IsActiveAndEnabled()) return;
  render::Camera* camera = EventCamera();
  const int sortingOrder = canvas->EffectiveSortingOrder();
  // Kept between casts to reuse its memory; the raw pointers in it are meant for this cast alone.
  m_scratch.clear();
  CollectGraphics(*canvas, m_scratch);
  const Vector2 point = eventData.position;
  // Front to back: the last painted is on top.
  for (int depth = static_cast<int>(m_scratch.size()) - 1; depth >= 0; --depth) {
    Graphic* graphic = m_scratch[static_cast<size_t>(depth)];
    if (!graphic->raycastTarget || !graphic->IsAlive()) continue;
    const RectTransform* rect = graphic->GetRectTransform();
    if (rect == nullptr) continue;
    Vector3 world;
    if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, point, camera, world)) continue;
    const Vector3 local3 = rect->InverseTransformPoint(world);
    // The world point lies on the rect's plane but maybe outside its edges. In local space the
    // pivot is (0, 0): a width of 200 with pivot 0.5 spans -100 to 100.
    if (!rect->GetRect().Contains({local3.x, local3.y})) continue;
    // A half turn about y gives -1 and is skipped; a turn about z leaves 1.
    if (ignoreReversedGraphics && Vector3::Dot(rect->Rotation() * Vector3::Forward(), Vector3::Forward()) < 0) continue;
    if (!graphic->Raycast(point, camera)) continue;
    RaycastResult hit;
    hit.sceneObject = graphic->GetSceneObject();
    hit.module = this;
    hit.depth = depth;
    hit.sortingOrder = sortingOrder;
    hit.screenPosition = point;
    hit.worldPosition = world;
    hit.distance = world.z;
    results.push_back(std::move(hit));
  }
}

const TypeInfo& Reflect(TypeTag<BaseRaycaster>) {
  static const TypeInfo& type = TypeBuilder<BaseRaycaster>("engine.ui.BaseRaycaster").Base<Behaviour>().Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<GraphicRaycaster>) {
  static const TypeInfo& type = TypeBuilder<GraphicRaycaster>("engine.ui.GraphicRaycaster")
                                    .Base<BaseRaycaster>()
                                    .Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics)
                                    .Register();
  return type;
}

}  // namespace engine::ui
