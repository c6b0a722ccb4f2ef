/*
 * PointAt sets a hole up and Shrink then closes it, once per frame. Nothing is stored here: the
 * caller keeps radius, current and velocity between the calls and passes the same variables each
 * time. Centre and radii are all canvas-local, so they can be compared directly.
 */
#include "framework/ui/guide/guide_hole.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/tween/smooth_damp.h"
#include "engine/ui/rect_utility.h"

namespace guide_hole {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

Vector2 WorldToCanvasPos(const engine::ui::Canvas& canvas, Vector3 world) {
  const engine::ui::RectTransform* rect = canvas.GetRectTransform();
  Vector2 local;
  if (rect == nullptr) return local;
  const auto* camera = canvas.GetSceneObject()->GetComponent<engine::render::Camera>();
  if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, {world.x, world.y}, camera, local))
    return {};
  return local;
}

Vector2 PointAt(const engine::ui::Canvas& canvas, const engine::ui::RectTransform& target, engine::Material& material,
                std::string_view radiusProperty, Vector3 (&corners)[4], float& radius, float& current) {
  target.GetWorldCorners(corners);
  const Vector2 bottomLeft = WorldToCanvasPos(canvas, corners[0]);
  const Vector2 topRight = WorldToCanvasPos(canvas, corners[2]);
  // Half the diagonal, so the circle encloses the whole rectangle: a target of 60 by 80 canvas
  // units gives 50.
  radius = (topRight - bottomLeft).Magnitude() / 2;
  const Vector3 middle{(corners[0].x + corners[3].x) / 2, (corners[0].y + corners[1].y) / 2, 0};
  const Vector2 centre = WorldToCanvasPos(canvas, middle);
  material.SetVector("_Center", Vector4{centre.x, centre.y, 0, 0});

  if (const engine::ui::RectTransform* canvasRect = canvas.GetRectTransform()) {
    // Overwrites the target's corners, which is why radius and centre are worked out first.
    canvasRect->GetWorldCorners(corners);
    // The maximum starts from the present radius, so a hole that is already wider is not narrowed
    // here.
    for (const Vector3& corner : corners) current = std::max(current, (WorldToCanvasPos(canvas, corner) - centre).Magnitude());
  }
  material.SetFloat(radiusProperty, current);
  return centre;
}

bool Approximately(float a, float b) {
  const float tiny = std::numeric_limits<float>::denorm_min() * 8;
  // The tolerance grows with the values, about 0.0001 near 100; the tiny floor keeps two zeros
  // equal under the strict comparison.
  return std::fabs(a - b) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), tiny);
}

bool Shrink(engine::Material& material, std::string_view radiusProperty, float radius, float& current, float& velocity,
            float smoothTime, float deltaTime) {
  const float next =
      engine::SmoothDamp(current, radius, velocity, smoothTime, engine::SMOOTH_DAMP_NO_MAX_SPEED, deltaTime);
  // Ends the writes once a step no longer changes the radius noticeably, and leaves current as it
  // was.
  if (Approximately(next, current)) return false;
  current = next;
  material.SetFloat(radiusProperty, next);
  return true;
}

}  // namespace guide_hole
