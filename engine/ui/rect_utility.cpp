/*
 * Converts between screen points and points on a rect by meeting the screen point's ray with the
 * rect's plane. The world conversion does the geometry, the local one maps its result into the
 * rect's space, and the containment test checks that local point against the rect. A failure
 * passes up the chain as false, before the output is written.
 */
#include "engine/ui/rect_utility.h"

#include <cmath>

#include "engine/ui/screen_ray.h"

namespace engine::ui {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const render::Camera* camera, Vector3& worldPoint) {
  const ScreenRay ray = ScreenRayOf(camera, screenPoint);
  const Vector3 normal = rect.Rotation() * Vector3::Forward();
  const float facing = Vector3::Dot(ray.direction, normal);
  // Both vectors have unit length, so this is the cosine between them; near zero the division
  // below would blow up.
  if (std::fabs(facing) < 1e-6f) return false;
  // The distance may be negative, so a plane behind the ray's origin is met as well.
  const float distance = Vector3::Dot(rect.Position() - ray.origin, normal) / facing;
  // Also catches a NaN from the rect or the ray, which passes the comparison above.
  if (!std::isfinite(distance)) return false;
  worldPoint = ray.origin + ray.direction * distance;
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const render::Camera* camera, Vector2& localPoint) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  const Vector3 local = rect.InverseTransformPoint(world);
  localPoint = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const render::Camera* camera) {
  Vector2 local;
  // `local` is read only if the conversion succeeded.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.GetRect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const render::Camera* camera, Vector3 worldPoint) {
  return ScreenPointOf(camera, worldPoint);
}

}  // namespace engine::ui
