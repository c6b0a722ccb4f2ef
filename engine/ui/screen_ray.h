#pragma once
// Where a camera looks from at a screen point, and where a world point lands on the screen.
// A null camera is the overlay: world space is screen pixels, looking along +z.

#include "engine/math/vector.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

struct ScreenRay {
  Vector3 origin;
  Vector3 direction;  // unit length
};

ScreenRay ScreenRayOf(const render::Camera* camera, Vector2 screenPoint);
Vector2 ScreenPointOf(const render::Camera* camera, Vector3 worldPoint);

}  // namespace engine::ui
