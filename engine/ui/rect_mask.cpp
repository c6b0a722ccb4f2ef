/*
 * Decides whether a screen point may reach what the mask clips by testing it against the mask's
 * own rect; an object without a RectTransform lets every point through.
 */
#include "engine/ui/rect_mask.h"

#include "engine/core/reflection_builder.h"
#include "engine/ui/rect_utility.h"

namespace engine::ui {

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, const render::Camera* eventCamera) {
  const auto* rect = dynamic_cast<const RectTransform*>(GetTransform());
  return rect == nullptr || RectTransformUtility::RectangleContainsScreenPoint(*rect, screenPoint, eventCamera);
}

const TypeInfo& Reflect(TypeTag<RectMask2D>) {
  static const TypeInfo& type = TypeBuilder<RectMask2D>("engine.ui.RectMask2D").Base<Behaviour>().Register();
  return type;
}

}  // namespace engine::ui
