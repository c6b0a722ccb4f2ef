#pragma once
// RectMask2D: clips the graphics below it to its rect (a scroll view's viewport), in drawing
// and in raycasts: a point outside the mask reaches none of them. Nested masks intersect.
// Main thread only.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class RectMask2D : public Behaviour, public ICanvasRaycastFilter {
 public:
  bool IsRaycastLocationValid(Vector2 screenPoint, const render::Camera* eventCamera) override;
};

const TypeInfo& Reflect(TypeTag<RectMask2D>);

}  // namespace engine::ui
