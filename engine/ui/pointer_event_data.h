#pragma once
// What the event system knows about one pointer (a finger or a mouse button) while it is
// down: where it is, where it was pressed, what it hit and which objects took the press.
// Positions are UI screen points (pixels, origin bottom-left, y up).

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

class BaseRaycaster;

struct RaycastResult {
  Ref<SceneObject> sceneObject;  // null: nothing was hit
  Ref<BaseRaycaster> module;
  float distance = 0;
  int index = 0;         // place in the full raycast's list
  int depth = 0;         // painting order within its canvas: higher is in front
  int sortingOrder = 0;  // its canvas's
  Vector2 screenPosition;
  Vector3 worldPosition;

  bool IsValid() const { return sceneObject != nullptr; }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData {
 public:
  int pointerId = 0;  // finger id; the mouse buttons are -1, -2, -3
  InputButton button = InputButton::Left;
  Vector2 position;
  Vector2 delta;  // movement since the event before
  Vector2 pressPosition;
  Vector2 scrollDelta;
  render::Camera* pressEventCamera = nullptr;
  render::Camera* enterEventCamera = nullptr;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<SceneObject> pointerEnter;     // the top hit now
  Ref<SceneObject> rawPointerPress;  // the top hit at the press
  Ref<SceneObject> pointerPress;     // the down handler that took the press; cleared once a drag begins elsewhere
  Ref<SceneObject> lastPress;
  Ref<SceneObject> pointerClick;  // the click handler taken at the press
  Ref<SceneObject> pointerDrag;   // the drag handler taken at the press
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;  // a potential-drag handler may clear it (sliders drag at once)
  int clickCount = 0;
  float clickTime = 0;
  bool used = false;

  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
  bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0; }
  // "pointer 3 at (10, 20) press (5, 5) drag Panel/List" for logs and test messages.
  std::string ToString() const;
};

}  // namespace engine::ui
