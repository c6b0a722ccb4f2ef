#pragma once
// EventSystem: the one current receiver of pointer input for the UI.
//
// Pointer routing runs once per frame at frame start, before any Update (InstallUiFrameServices
// hooks it in). Each frame takes one pointer source: the touches when any touch is listed, else
// the mouse buttons, so a finger that also drives the simulated mouse is delivered once.
// Input pixels (origin top-left, y down) become UI screen points (origin bottom-left, y up)
// here, once. Per pointer:
//   press    raycast; the press target is the nearest ancestor (or self) of the top hit with a
//            down handler and gets down; the click and drag targets are the nearest click and
//            drag handlers, taken now; the drag target gets potential-drag
//   move     only in frames where the pointer moved: once it is pixelDragThreshold or more
//            from its press, the drag target gets begin-drag at the point where the threshold
//            was crossed (a press target that is not the drag target gets up then, and no
//            click follows any drag); then drag, in every frame with movement
//   release  up to the press target wherever the release is; click to the click target when
//            no drag began and the release is over it; drop under the pointer and end-drag
//            to the drag target when dragging
//   cancel   (a cancelled touch, or this system disabled while pointers are down) up with no
//            click to the press target and end-drag with an empty raycast to the drag target,
//            then the pointer is forgotten; a pointer held across a disable is ignored until it
//            lifts.
// Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

class EventSystem : public Behaviour {
 public:
  int pixelDragThreshold = 10;  // screen pixels

  // The most recently enabled event system that is still enabled, or null.
  static EventSystem* current();

  // Every enabled raycaster's hits at eventData.position, merged: higher canvas sort order
  // first, then front to back. `results` is cleared first and owned by the caller.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
  // Whether pointer `pointerId` (a finger, or -1 for the mouse) is down over a UI object, or
  // for the mouse, hovering over one.
  bool IsPointerOverGameObject(int pointerId = -1);

  SceneObject* currentSelectedGameObject() const { return m_selected.Get(); }
  // The selected object receives typed text (input fields select themselves when clicked);
  // the one it replaces hears OnDeselect.
  void SetSelectedGameObject(SceneObject* object);

  // The data of a pointer that is down, or null.
  PointerEventData* FindPointer(int pointerId);
  bool AnyPointerDown() const { return !m_pointers.empty(); }

  // One frame of pointer routing; the frame service calls it on the current system.
  void Process();
  // Cancels every pointer that is down (up without click, end-drag without raycast).
  void CancelAllPointers();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  using PointerRef = std::shared_ptr<PointerEventData>;

  void ProcessTouches();
  void ProcessMouse();
  void Press(int id, InputButton button, Vector2 position);
  void Move(const PointerRef& data, Vector2 position);
  void Release(int id, Vector2 position);
  void Cancel(int id);
  void Forget(int id);
  void RaycastInto(PointerEventData& data);

  std::map<int, PointerRef> m_pointers;
  std::vector<int> m_ignored;  // held across a disable: skipped until they lift
  std::vector<RaycastResult> m_hits;
  Ref<SceneObject> m_selected;
};

const TypeInfo& Reflect(TypeTag<EventSystem>);

// Input pixels (origin top-left, y down, as Input reports touches and the mouse) as a UI screen
// point (origin bottom-left, y up): the one conversion between the two.
Vector2 ScreenPointFromInput(Vector2 inputPixels);

// Hooks pointer routing (frame start) and the layout pass (before rendering) into the frame
// loop. Idempotent between engine resets.
void InstallUiFrameServices();

}  // namespace engine::ui
