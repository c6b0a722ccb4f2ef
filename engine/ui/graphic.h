#pragma once
// Graphic: the base of everything a canvas draws and raycasts (images, raw images, text).
// ICanvasRaycastFilter: a component that may refuse raycasts at some points; a graphic asks
// every enabled filter on its object and its ancestors up to its canvas. Main thread only.

#include <memory>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/rect_transform.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

class Canvas;
struct GraphicDrawContext;

class ICanvasRaycastFilter {
 public:
  // True when a raycast at `screenPoint` (UI screen pixels) may hit the object.
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const render::Camera* eventCamera) = 0;

 protected:
  ~ICanvasRaycastFilter() = default;
};

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Null draws with the default UI material. Shared: graphics given the same material see
  // each other's property changes (give each its own for per-object values).
  std::shared_ptr<Material> material;

  RectTransform* GetRectTransform() const { return dynamic_cast<RectTransform*>(GetTransform()); }
  // The nearest enabled canvas at or above this graphic, or null.
  Canvas* GetCanvas() const;
  // color.a times every canvas group above: what the graphic is drawn with.
  float InheritedAlpha() const;

  // Whether a raycast at `screenPoint` hits this graphic, assuming the point is inside its
  // rect: the filters on this object and its ancestors (canvas groups among them) decide.
  virtual bool Raycast(Vector2 screenPoint, const render::Camera* eventCamera);
  // Sizes the rect to the content's natural size (a sprite's pixels); nothing by default.
  virtual void SetNativeSize() {}
  // Appends this graphic's quads; the canvas calls it in painting order.
  virtual void AppendQuads(const GraphicDrawContext& context) = 0;

 protected:
  Graphic() = default;
};

const TypeInfo& Reflect(TypeTag<Graphic>);

}  // namespace engine::ui
