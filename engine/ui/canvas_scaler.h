#pragma once
// CanvasScaler: sets its canvas's scale factor from the screen size, so a UI designed for one
// resolution fits others. ScaleWithScreenSize blends the width and height ratios to the
// reference resolution (in log space, so 2x on one axis and 0.5x on the other meet at 1);
// ConstantPixelSize uses a fixed factor. Applied whenever the canvas places its root rect
// (every frame, and before each draw). Main thread only.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"

namespace engine::ui {

class CanvasScaler : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;                // ConstantPixelSize
  Vector2 referenceResolution{800, 600};  // ScaleWithScreenSize
  float matchWidthOrHeight = 0;           // 0 follows the width, 1 the height

  // The factor for a screen of `screenSize` pixels; 1 for unusable settings.
  float ScaleFor(Vector2 screenSize) const;
};

const TypeInfo& Reflect(TypeTag<CanvasScaler::ScaleMode>);
const TypeInfo& Reflect(TypeTag<CanvasScaler>);

}  // namespace engine::ui
