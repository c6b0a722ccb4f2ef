#pragma once
// Transform moves on the global tween manager: each is a Vector3 tween over one of the
// transform's values with the transform as its target, so it stops once the object is
// destroyed. snapping rounds every written component to the nearest whole number.

#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace engine {

// World position.
Tween DOMove(Transform& transform, Vector3 endValue, float duration, bool snapping = false);
Tween DOLocalMove(Transform& transform, Vector3 endValue, float duration, bool snapping = false);
// Local scale.
Tween DOScale(Transform& transform, Vector3 endValue, float duration);

}  // namespace engine
