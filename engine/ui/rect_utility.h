#pragma once
// Conversions between UI screen points (pixels, origin bottom-left, y up) and rect transforms.
// A null camera means an overlay canvas, whose world space is screen pixels; with a camera the
// screen point becomes that camera's ray. Main thread only.

#include "engine/math/vector.h"
#include "engine/ui/rect_transform.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

struct RectTransformUtility {
  // The point where the screen point's ray meets the rect's plane; false when the ray runs
  // parallel to it (then `worldPoint` is left alone).
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const render::Camera* camera, Vector3& worldPoint);
  // The same point in the rect's local space (the pivot at (0, 0)).
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const render::Camera* camera, Vector2& localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                           const render::Camera* camera = nullptr);
  static Vector2 WorldToScreenPoint(const render::Camera* camera, Vector3 worldPoint);
};

}  // namespace engine::ui
