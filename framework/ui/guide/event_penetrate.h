#pragma once
// EventPenetrate: the raycast filter of a guide mask. The filter decides, per screen point,
// whether the mask catches the pointer there (true) or lets it fall through to what lies
// below (false). With no filter set the mask is an ordinary image and catches everywhere.
// Main thread only.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

class EventPenetrate : public engine::Behaviour, public engine::ui::ICanvasRaycastFilter {
 public:
  // (UI screen point, event camera) -> whether the mask catches the pointer there.
  using Filter = std::function<bool(engine::Vector2, const engine::render::Camera*)>;

  void SetTargetFilter(Filter filter) { _filter = std::move(filter); }
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::render::Camera* eventCamera) override;

  // Catches everywhere except inside the image's rectangle; everywhere when the image is null
  // or later destroyed.
  static Filter ImageFilter(engine::ui::Image* image);

 private:
  Filter _filter;
};

const engine::TypeInfo& Reflect(engine::TypeTag<EventPenetrate>);
