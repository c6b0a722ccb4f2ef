/*
 * Moves a UI element with the pointer that picked it up and settles where it ends. OnBeginDrag
 * notes the parent and sibling index and lifts the element, OnDrag follows the pointer, and
 * OnEndDrag either passes the drop to the script or falls back on ReturnHome. m_pointerId ties
 * these together: it holds NO_POINTER outside a drag, and while a drag runs OnDisable also sends
 * the element home. The saved parent is a Ref, so it may read null by the time the drag ends.
 */
#include "framework/ui/widgets/drag.h"

#include <vector>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_utility.h"
#include "framework/core/game_logger.h"

namespace {

std::string NameOf(const engine::Transform* transform) {
  return transform == nullptr ? "null" : transform->GetSceneObject()->Name();
}

}  // namespace

void Drag::Awake() {
  m_Image = GetComponent<engine::ui::Image>();
  rectTransform = GetComponent<engine::ui::RectTransform>();
}

void Drag::SetIsRaycast(bool flag) {
  if (m_Image != nullptr) m_Image->raycastTarget = flag;
}

void Drag::SetPosandParent(engine::Transform* trans, engine::Transform* parent) {
  if (trans == nullptr) return;
  // A null parent still detaches trans, which then keeps its world position; otherwise the
  // parent's position replaces it.
  trans->SetParent(parent, true);
  if (parent != nullptr) trans->SetPosition(parent->Position());
}

void Drag::CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args) {
  onClick = eventName;
  ScriptEvents::CallEvent(eventName, args);
}

void Drag::OnBeginDrag(engine::ui::PointerEventData& eventData) {
  if (IsDragging()) return;
  m_pointerId = eventData.pointerId;
  engine::Transform* self = GetTransform();
  // Parent and index are read before the lift, since SetParent changes both.
  originalParent = self->Parent();
  m_siblingIndex = self->GetSiblingIndex();
  GameLogger::Log("OnBeginDrag originalParent:" + NameOf(originalParent.Get()));
  if (TopPos != nullptr) self->SetParent(TopPos.Get(), true);
}

void Drag::OnDrag(engine::ui::PointerEventData& eventData) {
  if (eventData.pointerId != m_pointerId || rectTransform == nullptr) return;
  // If the point cannot be projected onto the rect's plane, the element stays where the last step
  // left it.
  if (engine::ui::RectTransformUtility::ScreenPointToWorldPointInRectangle(*rectTransform, eventData.position,
                                                                         eventData.pressEventCamera, globalMousePos)) {
    rectTransform->SetPosition(globalMousePos);
  }
  SetIsRaycast(false);
}

void Drag::OnEndDrag(engine::ui::PointerEventData& eventData) {
  if (eventData.pointerId != m_pointerId) return;
  // Cleared before the script runs, so an element the script disables is not sent home by
  // OnDisable.
  m_pointerId = NO_POINTER;
  engine::Ref<engine::SceneObject> target = DropTarget(eventData);
  SetIsRaycast(true);
  if (target == nullptr) {
    ReturnHome();
    return;
  }
  GameLogger::Log("OnEndDrag originalParent:" + NameOf(originalParent.Get()));
  if (!ScriptEvents::HasEvent("OnEndDrag", 3)) {
    GameLogger::LogError("Drag: the script has no OnEndDrag handler; " + GetSceneObject()->Name() + " goes back");
    ReturnHome();
    return;
  }
  engine::Ref<engine::SceneObject> parent = originalParent != nullptr ? originalParent->GetSceneObject() : nullptr;
  const ScriptEventArg args[] = {engine::Ref<engine::SceneObject>(GetSceneObject()), target, parent};
  // The script may destroy this element inside the call, so nothing here touches a member
  // afterwards.
  CallEvent("OnEndDrag", args);
}

engine::SceneObject* Drag::DropTarget(engine::ui::PointerEventData& eventData) {
  const engine::Transform* self = GetTransform();
  auto outside = [self](const engine::SceneObject* hit) {
    return hit != nullptr && !hit->GetTransform()->IsChildOf(self);
  };
  engine::SceneObject* hit = eventData.pointerCurrentRaycast.sceneObject.Get();
  // No hit at all means no target, and a foreign hit is taken as it is.
  if (hit == nullptr || outside(hit)) return hit;
  // The element's own children may still catch rays: look past them.
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (events == nullptr) return nullptr;
  std::vector<engine::ui::RaycastResult> hits;
  events->RaycastAll(eventData, hits);
  for (const engine::ui::RaycastResult& result : hits)
    if (outside(result.sceneObject.Get())) return result.sceneObject.Get();
  return nullptr;
}

void Drag::ReturnHome() {
  SetIsRaycast(true);
  engine::Transform* self = GetTransform();
  if (originalParent == nullptr) return;
  SetPosandParent(self, originalParent.Get());
  // The index counts among the parent's children, so it is restored only once the element is back
  // under that parent.
  self->SetSiblingIndex(m_siblingIndex);
}

void Drag::OnDisable() {
  if (!IsDragging()) return;
  m_pointerId = NO_POINTER;
  ReturnHome();
}

const engine::TypeInfo& Reflect(engine::TypeTag<Drag>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<Drag>("Drag")
                                            .Base<engine::Behaviour>()
                                            .Field("TopPos", &Drag::TopPos)
                                            .Register();
  return type;
}
