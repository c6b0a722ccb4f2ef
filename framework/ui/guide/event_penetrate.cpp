/*
 * Answers a mask's raycast through a replaceable filter, and builds the filter that opens an
 * image-shaped hole. That filter holds the image by Ref and reads its rectangle at each query, so
 * the hole follows the image as it moves.
 */
#include "framework/ui/guide/event_penetrate.h"

#include "engine/core/ref.h"
#include "engine/core/reflection_builder.h"
#include "engine/ui/rect_utility.h"

bool EventPenetrate::IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::render::Camera* eventCamera) {
  if (!_filter) return true;
  // A copy: the filter may replace itself through SetTargetFilter.
  const Filter filter = _filter;
  return filter(screenPoint, eventCamera);
}

EventPenetrate::Filter EventPenetrate::ImageFilter(engine::ui::Image* image) {
  return [hole = engine::Ref<engine::ui::Image>(image)](engine::Vector2 point, const engine::render::Camera* camera) {
    const engine::ui::Image* live = hole.Get();
    if (live == nullptr || live->GetRectTransform() == nullptr) return true;
    // Negated because containing the point means the mask must not catch it.
    return !engine::ui::RectTransformUtility::RectangleContainsScreenPoint(*live->GetRectTransform(), point, camera);
  };
}

const engine::TypeInfo& Reflect(engine::TypeTag<EventPenetrate>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<EventPenetrate>("EventPenetrate").Base<engine::Behaviour>().Register();
  return type;
}
