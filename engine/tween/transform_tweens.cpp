/*
 * Builds Transform tweens by pairing a getter and a setter over one transform value and handing
 * both to the global manager. The closures hold a raw pointer, so each tween names the transform
 * as its target: the manager checks the target before calling them.
 */
#include "engine/tween/transform_tweens.h"

#include <cmath>

namespace engine {
namespace {
// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
Vector3 Snap(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
}  // namespace

Tween DOMove(Transform& transform, Vector3 endValue, float duration, bool snapping) {
  Transform* t = &transform;
  return TweenManager::Global()
      .To([t] { return t->Position(); },
          [t, snapping](Vector3 v) { t->SetPosition(snapping ? Snap(v) : v); }, endValue, duration)
      .SetTarget(Ref<Object>(t));
}

Tween DOLocalMove(Transform& transform, Vector3 endValue, float duration, bool snapping) {
  Transform* t = &transform;
  return TweenManager::Global()
      .To([t] { return t->LocalPosition(); },
          [t, snapping](Vector3 v) { t->SetLocalPosition(snapping ? Snap(v) : v); }, endValue, duration)
      .SetTarget(Ref<Object>(t));
}

Tween DOScale(Transform& transform, Vector3 endValue, float duration) {
  Transform* t = &transform;
  return TweenManager::Global()
      .To([t] { return t->LocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, endValue, duration)
      .SetTarget(Ref<Object>(t));
}

}  // namespace engine
