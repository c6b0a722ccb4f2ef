/*
 * Computes a canvas scale factor from the settings and a screen size, and registers the settings
 * for reflection. The calculation reads only its argument and the fields and stores nothing, so it
 * can be repeated at will. The result is always finite and above zero.
 */
#include "engine/ui/canvas_scaler.h"

#include <cmath>

#include "engine/core/reflection_builder.h"

namespace engine::ui {

float CanvasScaler::ScaleFor(Vector2 screenSize) const {
  float scale = scaleFactor;
  if (uiScaleMode == ScaleMode::ScaleWithScreenSize) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes, before the
    // division and the logarithm.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screenSize.x > 0) || !(screenSize.y > 0))
      return 1;
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // A 1600x600 screen against 800x600 gives logs 1 and 0. Match 0 yields 2, match 1 yields 1,
    // and 0.5 yields 2^0.5, about 1.41.
    scale = std::exp2(logWidth + (logHeight - logWidth) * Mathf::Clamp01(matchWidthOrHeight));
  }
  // Also covers a fixed scaleFactor of zero, below zero or NaN.
  return std::isfinite(scale) && scale > 0 ? scale : 1;
}

const TypeInfo& Reflect(TypeTag<CanvasScaler::ScaleMode>) {
  static const TypeInfo& type = EnumBuilder<CanvasScaler::ScaleMode>("engine.ui.CanvasScaler.ScaleMode")
                                    .Entry("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize)
                                    .Entry("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<CanvasScaler>) {
  static const TypeInfo& type = TypeBuilder<CanvasScaler>("engine.ui.CanvasScaler")
                                    .Base<Behaviour>()
                                    .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
                                    .Field("scaleFactor", &CanvasScaler::scaleFactor)
                                    .Field("referenceResolution", &CanvasScaler::referenceResolution)
                                    .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
                                    .Register();
  return type;
}

}  // namespace engine::ui
