#include "engine/ui/screen_ray.h"

namespace engine::ui {

ScreenRay ScreenRayOf(const render::Camera* camera, Vector2 screenPoint) {
  (void)camera;  // no camera type is linked into this build yet: every canvas is an overlay
  return {{screenPoint.x, screenPoint.y, 0}, Vector3::Forward()};
}

Vector2 ScreenPointOf(const render::Camera* camera, Vector3 worldPoint) {
  (void)camera;
  return {worldPoint.x, worldPoint.y};
}

}  // namespace engine::ui
