#include "engine/ui/screen_ray.h"

#include "engine/render/camera.h"

namespace engine::ui {

// The renderer's cameras are orthographic and look along +z whatever their rotation, so a
// screen point's ray starts on the camera's plane and runs straight ahead.
ScreenRay ScreenRayOf(const render::Camera* camera, Vector2 screenPoint) {
  if (camera == nullptr) return {{screenPoint.x, screenPoint.y, 0}, Vector3::Forward()};
  return {camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0}), Vector3::Forward()};
}

Vector2 ScreenPointOf(const render::Camera* camera, Vector3 worldPoint) {
  if (camera == nullptr) return {worldPoint.x, worldPoint.y};
  const Vector3 screen = camera->WorldToScreenPoint(worldPoint);
  return {screen.x, screen.y};
}

}  // namespace engine::ui
