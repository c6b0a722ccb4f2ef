#pragma once
// Drag: a UI element the user drags onto a drop target; a drop is reported to the game's
// script as "OnEndDrag"(element, target, originalParent), and the script decides where the
// element goes. Without a target the element goes back under its original parent, at that
// parent's position and at its old sibling index.
//
// While dragged the element is lifted into `TopPos` and its image stops catching input, so
// the raycast sees what lies under it. Only the pointer that began the drag moves it; the
// element and its own children never count as drop targets. A cancelled drag, a disable
// mid-drag, or a script without an "OnEndDrag" handler (an error) also sends it back.
// Main thread only.

#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/script_events.h"

class Drag : public engine::Behaviour,
             public engine::ui::IBeginDragHandler,
             public engine::ui::IDragHandler,
             public engine::ui::IEndDragHandler {
 public:
  engine::Ref<engine::ui::Image> m_Image;
  engine::Ref<engine::Transform> originalParent;
  engine::Ref<engine::Transform> TopPos;
  engine::Ref<engine::ui::RectTransform> rectTransform;
  engine::Vector3 globalMousePos;
  // The script class the events go to; the script host resolves it.
  static constexpr const char* bindClass = "HotFix_Project.EventHandler";
  // The event last sent.
  std::string onClick;

  void OnInit(engine::Transform* transform) { TopPos = transform; }
  void SetIsRaycast(bool flag);
  // trans goes under parent, at parent's world position.
  static void SetPosandParent(engine::Transform* trans, engine::Transform* parent);
  // The script handler's static method eventName with args (a boundary: failures are logged).
  void CallEvent(std::string_view eventName, std::span<const ScriptEventArg> args);

  bool IsDragging() const { return m_pointerId != NO_POINTER; }

  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  static constexpr int NO_POINTER = -1000;
  // The first hit under the pointer that is not this element or one of its children.
  engine::SceneObject* DropTarget(engine::ui::PointerEventData& eventData);
  void ReturnHome();

  int m_pointerId = NO_POINTER;
  int m_siblingIndex = 0;
};

const engine::TypeInfo& Reflect(engine::TypeTag<Drag>);
